/*
 * Drives the profile corner of the screen: icon, name, coin balance, renaming and the free-coin
 * video. Start wires the buttons and panels, then repairs the id and asks for a new name if the
 * stored one is at fault; OnEnable refreshes what is shown from PlayerProfile. A rewarded video
 * passes through VideoCallBack, which stores the coins before CoinAnimation shows them arriving.
 * The video button's tint and tap area follow a polling coroutine that is restarted when its state
 * may have changed.
 */
#include "profile/screens/player_profile_icon_script.h"

#include <cstdlib>

#include "identity/identity.h"
#include "platform/alerts.h"
#include "platform/device.h"
#include "profile/player_profile.h"
#include "profile/screens/avatar_nick_name_script.h"
#include "profile/screens/avatar_screen_script.h"
#include "profile/screens/player_profile_script.h"
#include "shell/cv_admob_ad.h"
#include "shell/release_settings.h"

namespace tarn {
namespace {

constexpr Color kVideoButtonOff = Color::Grey(0.4f);

// Holds a Ref and tests it after the wait, because the object may have been destroyed in the
// meantime.
Routine DestroyAfter(Ref<GameObject> object, float seconds) {
  co_await WaitForSeconds{seconds};
  if (object) Destroy(object.get());
}

}  // namespace

void PlayerProfileiConScript::Start() {
  if (!PlayerProfile::isProfileInit() && avatarNickNameScript) {
    avatarNickNameScript->gameObject()->SetActive(true);
    // The first-run screen creates the profile later, so the name and icon are drawn again when it
    // reports back.
    avatarNickNameScript->_CallBAck = {this, &PlayerProfileiConScript::RefrashAvatarUI};
  }
  if (m_ShareButton) m_ShareButton->AddOnClick(this, &PlayerProfileiConScript::ShareButtonOnTap);
  if (m_FreeCoinButton)
    m_FreeCoinButton->AddOnClick(this, &PlayerProfileiConScript::FreeCoinButtonOnTap);
  if (m_PlayerIconButton)
    m_PlayerIconButton->AddOnClick(this, &PlayerProfileiConScript::PlayerIconButtonOnTap);
  if (m_EditNameButton)
    m_EditNameButton->AddOnClick(this, &PlayerProfileiConScript::EditNameButtonOnTap);
  if (m_ProfilePanelButton)
    m_ProfilePanelButton->AddOnClick(this, &PlayerProfileiConScript::PlayerIconOnTap);
  if (avatarScreenScript)
    avatarScreenScript->_CallBAck = {this, &PlayerProfileiConScript::UpdateAvtar};
  if (InputName) InputName->onSubmit.emplace_back(this, &PlayerProfileiConScript::OnSubmit);
  // Tried first with the names already at hand. If neither gives a valid id, Rename tries again
  // with the new name.
  PlayerProfile::RepairId();
  if (const std::string request = PlayerProfile::RenameRequest(); !request.empty()) {
    BeginRename();
    ShowAlert("", request, {"OK"});
  }
}

void PlayerProfileiConScript::OnEnable() {
  RestartVideoButtonRoutine();
  if (m_PlayerIcon) m_PlayerIcon->spriteName = PlayerProfile::AvatarName();
  if (lbl_PlayerName) lbl_PlayerName->text = PlayerProfile::PlayerName();
  if (lbl_Coins) {
    const int coins = PlayerProfile::Coins();
    lbl_Coins->text = std::to_string(coins);
    if (auto* counter = lbl_Coins->GetComponent<TweenLabelCounter>()) {
      // Both ends are set to the balance and the counter is switched off, so a count interrupted
      // earlier cannot overwrite the label with an old number.
      counter->from = counter->to = coins;
      counter->SetEnabled(false);
    }
  }
  UpdateAvtar(true);
}

void PlayerProfileiConScript::RefrashAvatarUI(bool) {
  if (lbl_PlayerName) lbl_PlayerName->text = PlayerProfile::PlayerName();
  UpdateAvtar(true);
}

void PlayerProfileiConScript::UpdateAvtar(bool) {
  if (!m_PlayerIcon) return;
  m_PlayerIcon->spriteName = PlayerProfile::AvatarName();
  m_PlayerIcon->MakePixelPerfect();
}

void PlayerProfileiConScript::PlayTap() {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
}

void PlayerProfileiConScript::PlayerIconOnTap(GameObject*) {
  PlayTap();
  if (playerProfileScript) playerProfileScript->gameObject()->SetActive(true);
}

void PlayerProfileiConScript::PlayerIconButtonOnTap(GameObject*) {
  PlayTap();
  if (avatarScreenScript) avatarScreenScript->gameObject()->SetActive(true);
}

void PlayerProfileiConScript::EditNameButtonOnTap(GameObject*) {
  PlayTap();
  BeginRename();
}

void PlayerProfileiConScript::BeginRename() {
  if (lbl_PlayerName) lbl_PlayerName->gameObject()->SetActive(false);
  if (!InputName) return;
  InputName->gameObject()->SetActive(true);
  InputName->SetValue(PlayerProfile::PlayerName());
  if (lbl_InputName) lbl_InputName->text = PlayerProfile::PlayerName();
  InputName->SetSelected(true);
}

// Takes the text of the input field and tests it in order: empty or too short, then equal to the
// stored name, then the remaining faults. Sending back a stored name that breaks a later rule
// therefore gets the "previously used" message.
void PlayerProfileiConScript::OnSubmit() {
  const std::string name = InputName ? InputName->value : std::string();
  using identity::NameFault;
  const NameFault fault = identity::CheckName(name);
  if (fault == NameFault::Empty || fault == NameFault::TooShort)
    ShowAlert("", std::string(identity::Message(fault)), {"OK"});
  else if (name == PlayerProfile::PlayerName())
    ShowAlert("", "Cannot use previously used name!", {"OK"});
  else if (fault != NameFault::None)
    ShowAlert("", std::string(identity::Message(fault)), {"OK"});
  else {
    PlayerProfile::Rename(name);
    if (lbl_PlayerName) lbl_PlayerName->text = name;
  }
  // Runs after a refusal too: the field closes and the label returns with the old name.
  if (InputName) InputName->gameObject()->SetActive(false);
  if (lbl_PlayerName) lbl_PlayerName->gameObject()->SetActive(true);
}

void PlayerProfileiConScript::ShareButtonOnTap(GameObject*) {
  CurrentDevice().OpenURL(ReleaseSettings::ProfileShareUrl);
}

void PlayerProfileiConScript::FreeCoinButtonOnTap(GameObject*) {
  if (!CurrentDevice().IsNetworkReachable()) {
    ShowAlert("No Internet", "Please check internet connectivity!", {"Ok"});
    return;
  }
  CV_AdMobAd& ads = CV_AdMobAd::Instance();
  if (ads.IsV4VCReady())
    ads.ShowV4VC([self = Ref<PlayerProfileiConScript>(this)](bool rewarded) {
      if (self) self->VideoCallBack(rewarded);
    });
  // Reached whether or not a video was shown, so that another is requested for the next tap.
  ads.LoadV4VC();
}

void PlayerProfileiConScript::VideoCallBack(bool isRewarded) {
  if (!isRewarded) {
    ShowAlert("", "Better luck next time!", {"Ok"});
    return;
  }
  // The label gets the balance before the reward, because CoinAnimation reads its starting number
  // from this text.
  if (lbl_Coins) lbl_Coins->text = std::to_string(PlayerProfile::Coins());
  PlayerProfile::Coins(PlayerProfile::Coins() + kVideoReward);
  RestartVideoButtonRoutine();
  StartCoroutine(CoinAnimation());
}

void PlayerProfileiConScript::RestartVideoButtonRoutine() {
  // Stopping the old run first keeps two polling loops from tinting the button at once.
  StopCoroutine(videoButtonRoutine_);
  videoButtonRoutine_ = StartCoroutine(VideoButtonRoutine());
}

// Checks every two seconds until a video is ready, then enables the tap area and ends. It does not
// notice a video being used up, which is why VideoCallBack starts it again.
Routine PlayerProfileiConScript::VideoButtonRoutine() {
  for (;;) {
    const bool ready = CV_AdMobAd::Instance().IsV4VCReady();
    const Color tint = ready ? Color::White() : kVideoButtonOff;
    GameObject* button = m_FreeCoinButton ? m_FreeCoinButton->gameObject() : nullptr;
    for (GameObject* part : {button, m_FreeCoin.get(), m_FreeFree.get(), m_FreeVideoiCon.get()})
      if (part) TweenColor::Begin(part, 0.3f, tint);
    if (boxColliderFreeCoin) boxColliderFreeCoin->SetEnabled(ready);
    if (ready) co_return;
    co_await WaitForSeconds{2};
  }
}

Routine PlayerProfileiConScript::CoinAnimation() {
  co_await WaitForSeconds{1};
  if (hud_Coin && m_FreeCoin) {
    const Vector3 hud = hud_Coin->WorldPosition(), scale = hud_Coin->WorldScale();
    const Vector3 from = m_FreeCoin->WorldPosition() - hud;
    // Turns the world offset into the HUD's local units by dividing by its scale: an offset of 3
    // at scale 0.5 is 6 local units. A zero scale gives 0 instead of a division by zero.
    const Vector3 start{scale.x != 0 ? from.x / scale.x : 0, scale.y != 0 ? from.y / scale.y : 0,
                        0};
    for (int k = 0; k < 10; ++k) {
      GameObject* coin = Instantiate(pfb_Coin, hud_Coin.get());
      if (!coin) break;
      coin->transform.localScale = {1, 1, 1};
      coin->transform.localPosition = start;
      // The coins start together but arrive one after another: the first takes 0.4 seconds, the
      // last 0.4 + 0.15 * 9 = 1.75. Each is destroyed 0.05 seconds after its flight.
      const float seconds = 0.4f + 0.15f * static_cast<float>(k);
      TweenPosition::Begin(coin, seconds, {1, 1, 1})->method = Ease::Linear;
      StartCoroutine(DestroyAfter(coin, seconds + 0.05f));
    }
  }
  co_await WaitForSeconds{0.5f};
  if (!lbl_Coins) co_return;
  // Counts from the number on the label up to the stored balance. Starting half a second after the
  // coins and lasting 1.4, it ends at about 1.9 seconds, just after the last coin lands.
  const int shown = std::atoi(lbl_Coins->text.c_str());
  TweenLabelCounter::Begin(lbl_Coins->gameObject(), 1.4f, shown, PlayerProfile::Coins())->method =
      Ease::Linear;
}

}  // namespace tarn
