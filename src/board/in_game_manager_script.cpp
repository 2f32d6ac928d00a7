// The match scene's start, the local set-up screen (with the computer's level and the clock), the
// pause button and the back key.
#include "board/in_game_manager_script.h"

#include "board/podium_screen.h"
#include "platform/multiplayer.h"
#include "profile/player_profile.h"
#include "shell/bind_taps.h"
#include "shell/constants.h"
#include "shell/pause_screen_script.h"
#include "shell/settings.h"
#include "shell/shown.h"

namespace tarn {
namespace {

// Being active in the hierarchy also takes the parents into account, so a button on a closed panel
// does not count as showing.
template <class T>
bool ShowingInScene(const Ref<T>& component) {
  return component && component->gameObject()->activeInHierarchy();
}

// Tints every widget of the object at once, stopping a fade that may still run.
template <class T>
void TintNow(const Ref<T>& component, float grey) {
  if (component) TweenColor::Begin(component->gameObject(), 0, Color::Grey(grey));
}

template <class T>
void FadeToWhite(const Ref<T>& component) {
  if (component)
    TweenColor::Begin(component->gameObject(), 0.3f, Color::White())->method = Ease::EaseInOut;
}

}  // namespace

// Of the draws 1 to 99, 32 give layout 0, 32 give layout 1 and 35 give layout 2, because 33 falls
// between the two ranges and joins 66 to 99.
int InGameManagerScript::LayoutOfDraw(int draw) {
  if (draw >= 1 && draw <= 32) return 0;
  if (draw >= 34 && draw <= 65) return 1;
  return 2;
}

void InGameManagerScript::PlayTap() {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
}

bool InGameManagerScript::ResultsShowing() const {
  return podiumScreen && podiumScreen->gameObject()->activeSelf();
}

void InGameManagerScript::Start() {
  Settings::isPause = false;
  BindTaps(this, {
                     {m_PauseButton, &InGameManagerScript::PauseButtonTap},
                     {m_Tarn16Button, &InGameManagerScript::Tarn16ButtonOnTap},
                     {m_TigerGoatButton, &InGameManagerScript::TigerGoatButtonOnTap},
                     {m_TigerButton, &InGameManagerScript::TigerButtonOnTap},
                     {m_GoatButton, &InGameManagerScript::GoatButtonOnTap},
                     {m_PlayButton, &InGameManagerScript::PlayButtonOnTap},
                     {m_BackButton, &InGameManagerScript::BackButtonOnTap},
                     {m_GameMode0, &InGameManagerScript::GameMode0OnTap},
                     {m_GameMode1, &InGameManagerScript::GameMode1OnTap},
                     {m_GameMode2, &InGameManagerScript::GameMode2OnTap},
                     {m_HintButton, &InGameManagerScript::HintButtonOnTap},
                     {m_UndoButton, &InGameManagerScript::UndoButtonOnTap},
                     {m_TableCancelButton, &InGameManagerScript::TableCancelButtonOnTap},
                 });
  // The index is copied into each handler, since the loop variable no longer exists when a tap
  // arrives.
  for (int i = 0; i < 4; ++i) {
    if (m_LevelButtons[i])
      m_LevelButtons[i]->onClick.emplace_back(this,
                                              [this, i](GameObject*) { LevelButtonOnTap(i); });
    if (m_ClockButtons[i])
      m_ClockButtons[i]->onClick.emplace_back(this,
                                              [this, i](GameObject*) { ClockButtonOnTap(i); });
  }

  // A random layout in every mode; an online match replaces it when it starts.
  switch (LayoutOfDraw(Random::Range(1, 100))) {
    // Going through the tap handlers sets both the stored layout and its selection mark, so a draw
    // leaves the same state as a player's own choice.
    case 0:
      GameMode0OnTap(nullptr);
      break;
    case 1:
      GameMode1OnTap(nullptr);
      break;
    default:
      GameMode2OnTap(nullptr);
  }

  // The flag outlives the scene, so it is cleared as soon as it is read; left set, it would make
  // the next start skip the set-up screen too. This test comes before the online one and therefore
  // wins when both flags are set.
  if (Settings::isSetBotAI) {
    // The waiting room gave the seat to the computer and reloaded the scene.
    Settings::isSetBotAI = false;
    Show(m_ModeScreen, false);
    Show(onLineControllerScript, false);
    InitPlayer("");
    return;
  }
  // No player is created on this path. The match waits until the room calls ReadyForGame with the
  // first mover and the mode.
  if (Settings::isOnLineMode) {
    MultiplayerService().SetBackgroundTimeout(15);
    Show(onLineControllerScript, true);
    if (onLineControllerScript)
      onLineControllerScript->_Callback =
          Callback<std::string, int>(this, &InGameManagerScript::ReadyForGame);
    return;
  }
  Show(onLineControllerScript, false);
  const bool computer = Settings::get().IsAiMode;
  if (m_HeaderiCon)
    m_HeaderiCon->spriteName = computer ? "computer_button 2" : "local_multiplayer_button 2";
  if (lbl_ModeScreenHeader) lbl_ModeScreenHeader->text = computer ? "vs computer" : "vs friend";
  // The underline is four characters longer than its header: "vs computer" has 11 and gets 15, "vs
  // friend" has 9 and gets 13.
  if (lbl_UnderLIne) lbl_UnderLIne->text = std::string(computer ? 15 : 13, '_');
  Show(m_TigerButton, computer);
  Show(m_GoatButton, computer);
  Show(m_Tiger_Line, computer);
  Show(m_Goat_Line, computer);
  if (m_Cointainer) m_Cointainer->transform.localPosition = {0, computer ? -50.0f : -150.0f, 0};
  // Against a friend there is no level to choose, and the clock takes the place of the sides.
  Show(m_LevelRow, computer);
  // Only the height is taken over, so the row keeps its own horizontal place.
  if (m_ClockRow && !computer && m_TigerButton)
    m_ClockRow->transform.localPosition.y = m_TigerButton->transform().localPosition.y;
  ShowLevel(Settings::get().computerLevel());
  ShowClock(Settings::get().turnClock());
  // The screen opens on the sixteen-pieces rules whatever was chosen before, which also disables
  // the side buttons until the tiger and goat rules are tapped.
  ShowRuleSet(true);
  Show(m_ModeScreen, true);
}

// The back key acts on the first of these that is open: the waiting room, the set-up screen, the
// pause screen, which it closes. With none of them open it brings up the pause screen.
void InGameManagerScript::Update() {
  UpdateHelp();
  if (!Input::GetBackKeyDown()) return;
  if (WaitingRoom* room = onLineControllerScript.get(); room && room->gameObject()->activeSelf()) {
    if (ShowingInScene(room->m_BackButton) || ShowingInScene(room->m_OkButton))
      room->BackButtonTap(nullptr);
    else if (ShowingInScene(room->m_GoButton))
      room->GoButtonTap(nullptr);
    // An open room keeps the key even when none of its buttons is showing, so that nothing behind
    // it reacts.
    return;
  }
  if (m_ModeScreen && m_ModeScreen->activeSelf())
    BackButtonOnTap(nullptr);
  else if (pauseScreenScript && pauseScreenScript->gameObject()->activeSelf())
    pauseScreenScript->ResumeButtonOnTap(nullptr);
  else
    PauseButtonTap(nullptr);
}

// Does nothing once the results are up, so a finished match cannot be paused.
void InGameManagerScript::PauseButtonTap(GameObject*) {
  if (ResultsShowing()) return;
  if (!Settings::isOnLineMode) Settings::isPause = true;
  PlayTap();
  Show(pauseScreenScript, true);
  // Online the match goes on behind the pause screen.
  if (Settings::isOnLineMode) return;
  Time::SetTimeScale(0);
  for (const Ref<Kelv_PlayerScript>& side : {youPlayer, oppPlayer})
    if (side) side->SilenceTimer();
}

void InGameManagerScript::GreySideButtons() {
  TintNow(m_TigerButton, 0.55f);
  TintNow(m_GoatButton, 0.55f);
  TintNow(m_lbl_TigerButton, 0.7f);
  TintNow(m_lbl_GoatButton, 0.7f);
  if (m_TigerButton) m_TigerButton->SetIsEnabled(false);
  if (m_GoatButton) m_GoatButton->SetIsEnabled(false);
}

// For the tiger and goat rules this changes only the rule marks and flags; enabling the side
// buttons and showing the side marks is left to TigerGoatButtonOnTap. The chosen side is not
// reset, so it survives a change to sixteen pieces and back.
void InGameManagerScript::ShowRuleSet(bool tarn16) {
  Show(m_SelectedImage_16, tarn16);
  Show(m_SelectedImage_TG, !tarn16);
  if (tarn16) {
    Show(m_SelectedImage_T, false);
    Show(m_SelectedImage_G, false);
    GreySideButtons();
  }
  Settings::isTigerGoatMode = !tarn16;
  isTarn16Selected = tarn16;
}

void InGameManagerScript::Tarn16ButtonOnTap(GameObject*) {
  PlayTap();
  ShowRuleSet(true);
}

// A tap while these rules are already chosen is ignored, so the fades do not start again.
void InGameManagerScript::TigerGoatButtonOnTap(GameObject*) {
  if (!isTarn16Selected) return;
  FadeToWhite(m_TigerButton);
  FadeToWhite(m_GoatButton);
  FadeToWhite(m_lbl_TigerButton);
  FadeToWhite(m_lbl_GoatButton);
  PlayTap();
  ShowRuleSet(false);
  // The first time neither side is chosen and the tiger becomes the default; later the earlier
  // choice stands.
  if (!isYouTiger && !isYouGoat) isYouTiger = true;
  Show(m_SelectedImage_T, isYouTiger);
  Show(m_SelectedImage_G, isYouGoat);
  if (m_TigerButton) m_TigerButton->SetIsEnabled(true);
  if (m_GoatButton) m_GoatButton->SetIsEnabled(true);
}

// Sets both flags together, so exactly one of them is true after a choice.
void InGameManagerScript::ChooseSide(bool tiger) {
  PlayTap();
  isYouTiger = tiger;
  isYouGoat = !tiger;
  Show(m_SelectedImage_T, tiger);
  Show(m_SelectedImage_G, !tiger);
}

void InGameManagerScript::TigerButtonOnTap(GameObject*) {
  ChooseSide(true);
}

void InGameManagerScript::GoatButtonOnTap(GameObject*) {
  ChooseSide(false);
}

void InGameManagerScript::PlayButtonOnTap(GameObject*) {
  PlayTap();
  Show(m_ModeScreen, false);
  againstComputer_ = Settings::get().IsAiMode;
  if (againstComputer_) computerLevel = Settings::get().computerLevel();
  iTurnClock = Settings::get().turnClock();
  InitPlayer("");
}

// The level's numeric value serves as an index, so the marks must be in the order of the
// enumeration, as must the buttons whose index LevelButtonOnTap casts back.
void InGameManagerScript::ShowLevel(rules::Level level) {
  for (size_t i = 0; i < m_LevelSelected.size(); ++i)
    Show(m_LevelSelected[i], i == static_cast<size_t>(level));
}

// Compares by value: a number of seconds that is not in kTurnClocks leaves every mark hidden.
void InGameManagerScript::ShowClock(int seconds) {
  for (size_t i = 0; i < m_ClockSelected.size(); ++i)
    Show(m_ClockSelected[i], Settings::kTurnClocks[i] == seconds);
}

// Only the setting changes here; computerLevel follows when PlayButtonOnTap runs.
void InGameManagerScript::LevelButtonOnTap(int level) {
  PlayTap();
  Settings::get().SetComputerLevel(static_cast<rules::Level>(level));
  ShowLevel(static_cast<rules::Level>(level));
}

void InGameManagerScript::ClockButtonOnTap(int clock) {
  PlayTap();
  Settings::get().SetTurnClock(Settings::kTurnClocks[clock]);
  ShowClock(Settings::kTurnClocks[clock]);
}

void InGameManagerScript::BackButtonOnTap(GameObject*) {
  PlayTap();
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::MainMenu)));
}

// Stores the choice without touching the board. The wiring and hiding functions read iModeType
// when they are called, so the layout has to be settled before them.
void InGameManagerScript::SelectLayout(int layout) {
  PlayTap();
  PlayerProfile::iModeType = layout;
  Show(m_SelectedImage_Mode0, layout == 0);
  Show(m_SelectedImage_Mode1, layout == 1);
  Show(m_SelectedImage_Mode2, layout == 2);
}

void InGameManagerScript::GameMode0OnTap(GameObject*) {
  SelectLayout(0);
}
void InGameManagerScript::GameMode1OnTap(GameObject*) {
  SelectLayout(1);
}
void InGameManagerScript::GameMode2OnTap(GameObject*) {
  SelectLayout(2);
}

}  // namespace tarn
