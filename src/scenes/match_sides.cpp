// A side's panel: its colour, name, turn arrow, live-piece counter, timer ring with its ticking
// sound, and the time-over and opponent-left banners that slide over the board.
#include "board/play_while_active.h"
#include "scenes/match_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {
namespace {

// A banner that grows out of the panel toward the middle of the board.
GameObject* AddBanner(GameObject* panel, std::string name, std::string sprite, std::string text,
                      float toward, Ref<TweenPosition>& slide, Ref<TweenScale>& grow) {
  // Returns the banner switched off and hands its two tweens back through slide and grow, so that
  // the side's script can start them when it shows the banner. It is a panel of its own at layer
  // 6, above the side panel's 1.
  GameObject* banner = AddPanel(panel, std::move(name), 6);
  AddSprite(banner, "bg", std::move(sprite), {}, 0);
  UILabel* label = AddLabel(banner, "lbl_Text", std::move(text), {0, 6, 0}, 1, 44, Color::White(),
                            {520, 70}, true);
  label->shadow = true;
  TweenPosition* move = AddIdleTween<TweenPosition>(banner);
  move->from = {0, 0, 0};
  move->to = {0, toward, 0};
  move->duration = 0.35f;
  move->method = Ease::EaseOut;
  // Duration and easing match the slide's, so the banner reaches full size just as it reaches its
  // place; change them together.
  TweenScale* scale = AddIdleTween<TweenScale>(banner);
  scale->from = {0.2f, 0.2f, 1};
  scale->to = {1, 1, 1};
  scale->duration = 0.35f;
  scale->method = Ease::EaseOut;
  slide = move;
  grow = scale;
  banner->SetActive(false);
  return banner;
}

}  // namespace

// Builds both sides from the same code: near selects the lower panel at y -470, the amber colour
// and the name "You", and otherwise the panel is at 470, in indigo, named "Computer".
Kelv_PlayerScript* BuildSidePanel(GameObject* parent, bool near, InGameManagerScript* manager,
                                  SoundManager* sounds) {
  GameObject* panel =
      AddPanel(parent, near ? "youPlayer" : "oppPlayer", 1, {0, near ? -470.0f : 470.0f, 0});
  auto* side = panel->AddComponent<Kelv_PlayerScript>();
  side->isMe = near;
  // Must be set before the badge is made, since the badge's body copies its colour from this
  // field.
  side->gotiColor = near ? palette::kAmber : palette::kIndigo;
  side->_InGameManagerScript = manager;
  side->soundManager = sounds;

  AddSizedSprite(panel, "bg", "panel_side", {}, 0, {680, 110});
  // The side's colour, as its pieces wear it.
  AddSprite(panel, "badge", "piece_base", {-288, 0, 0}, 1, 0.9f);
  AddSprite(panel, "badge_body", "piece_body", {-288, 2, 0}, 2, 0.9f)->color = side->gotiColor;

  UILabel* name = AddLabel(panel, "lbl_Name", near ? "You" : "Computer", {-128, 2, 0}, 2, 34,
                           palette::kCream, {210, 60}, true);
  name->alignment = UILabel::Alignment::Left;
  side->lbl_Name = name;

  side->m_Arrow = AddSprite(panel, "m_Arrow", "arrow_turn", {40, 2, 0}, 3, 0.85f)->gameObject();

  AddSprite(panel, "counter", "counter_badge", {176, 0, 0}, 1);
  UILabel* count =
      AddLabel(panel, "lbl_Count", "0", {198, 2, 0}, 2, 32, palette::kCream, {70, 50}, true);
  side->lbl_Count = count;
  // The counter tween goes on the same object as the count label and starts idle.
  side->tlc_Count = AddIdleTween<TweenLabelCounter>(count->gameObject());

  AddSprite(panel, "timer_track", "timer_ring_track", {290, 0, 0}, 1, 0.95f);
  UISprite* ring = AddSprite(panel, "spr_TimerBg", "timer_ring", {290, 0, 0}, 2, 0.95f);
  // A filled sprite with a radial direction lets the ring show the time left through its fill
  // amount, over the full track drawn one layer below.
  ring->type = UISprite::Type::Filled;
  ring->fillDirection = UISprite::FillDirection::Radial360;
  ring->color = {0, 1, 0, 1};
  side->spr_TimerBg = ring;
  side->lbl_TimerCount =
      AddLabel(panel, "lbl_TimerCount", "15", {290, 2, 0}, 3, 34, palette::kCream, {80, 50}, true);
  side->OnlineTimerBg =
      AddSprite(panel, "OnlineTimerBg", "timer_waiting", {290, 0, 0}, 4, 0.95f)->gameObject();

  // The ticking has its own object so that it can be switched on and off without touching the
  // panel. It starts both inactive and at volume 0.
  GameObject* tick = Place(panel, "m_TimerSounObj");
  auto* tickSound = tick->AddComponent<AudioSource>();
  tickSound->clip = "TIMER_TICK";
  tickSound->loop = true;
  tickSound->volume = 0;
  tick->AddComponent<PlayWhileActive>();
  tick->SetActive(false);
  side->m_TimerSounObj = tick;
  side->timerAudioSource = tickSound;

  // The banner moves in the panel's coordinates, so the sign flips with the side: the near one
  // ends at -470 + 230 = -240 and the far one at 470 - 230 = 240, both toward the middle.
  const float toward = near ? 230.0f : -230.0f;
  side->m_TimeOutBg = AddBanner(panel, "m_TimeOutBg", "banner_time_over", "Time over!", toward,
                                side->TimeOutTweenPos, side->TimeOutTweenScl);
  side->LeaveFromGameBg =
      AddBanner(panel, "LeaveFromGameBg", "banner_opponent_left", "Your opponent left", toward,
                side->LeaveFromGameTweenPos, side->LeaveFromGameTweenScl);

  // The far side alone gets this button, hidden at first. For the near side m_AddFriendButton is
  // not set here, so code that handles both sides must allow for that.
  if (!near) {
    UIButton* addFriend =
        AddButton(panel, "m_AddFriendButton", "btn_add_friend", {100, 0, 0}, 4, 0.6f);
    addFriend->gameObject()->SetActive(false);
    side->m_AddFriendButton = addFriend;
  }
  return side;
}

}  // namespace tarn::scenes
