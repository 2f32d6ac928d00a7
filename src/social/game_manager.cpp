/*
 * Slides the banner in and fades it out again. ShowGameInvite places it above, starts the slide
 * and sets a 5 s timer. A tap on either button or the timer leads to HideGameInvite, which
 * switches the tap catcher off at once and starts the fade.
 */
#include "social/game_manager.h"

#include "shell/bind_taps.h"
namespace tarn {
namespace {

constexpr Vector3 kBannerAway{0, 400, 0};
constexpr float kBannerSlideSeconds = 0.5f;
constexpr float kBannerFadeSeconds = 0.5f;
constexpr float kShownSeconds = 5;

}  // namespace

void GameManager::Awake() {
  DontDestroyOnLoad(gameObject());
  sharedObject = this;
}

void GameManager::Start() {
  BindTaps(this, {{m_PlayNow, &GameManager::HideGameInvite},
                  {m_BoxCollider, &GameManager::HideGameInvite}});
}

void GameManager::ShowGameInvite() {
  GameObject* banner = m_PlayWithLive.get();
  if (!banner) return;
  banner->SetActive(true);
  if (m_BoxCollider) m_BoxCollider->gameObject()->SetActive(true);
  banner->transform.localPosition = kBannerAway;
  TweenAlpha::Begin(banner, 0, 1);
  TweenPosition::Begin(banner, kBannerSlideSeconds, {0, 0, 0})->method = Ease::EaseOut;
  // Showing the banner again restarts the 5 s, so a timer left from an earlier call can't cut it
  // short.
  CancelInvoke("HideGameInvite");
  Invoke("HideGameInvite", kShownSeconds, [this] { HideGameInvite(nullptr); });
}

void GameManager::HideGameInvite(GameObject*) {
  CancelInvoke("HideGameInvite");
  if (m_BoxCollider) m_BoxCollider->gameObject()->SetActive(false);
  GameObject* banner = m_PlayWithLive.get();
  if (!banner || !banner->activeSelf()) return;
  TweenAlpha* fade = TweenAlpha::Begin(banner, kBannerFadeSeconds, 0);
  // Clearing first leaves a single callback even if Begin hands back the tween of an earlier fade.
  fade->onFinished.clear();
  fade->onFinished.emplace_back(this, [this] { BannerFaded(); });
}

// A faded banner is put away too, so that its button takes no taps while unseen.
void GameManager::BannerFaded() {
  if (m_PlayWithLive) m_PlayWithLive->SetActive(false);
}

}  // namespace tarn
