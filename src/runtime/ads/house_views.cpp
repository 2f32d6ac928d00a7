/*
 * Builds and manages the engine objects that adverts are drawn with. They hang under one host
 * object, made on first use and kept across scenes, which also brings in the creatives and the
 * back key. A full-screen view builds its objects on first opening and reuses them. Open views
 * stand in a shared list, and a close request from the button or the back key goes to the owner's
 * callback, which does the closing.
 */
#include "runtime/ads/house_views.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/engine/engine.h"
#include "runtime/ui/sprite_atlas.h"

namespace tarn::ads {
namespace {

// Above every screen of the game; alerts are drawn above these.
constexpr int kBannerDepth = 900;
constexpr int kFullScreenDepth = 950;

constexpr const char* kBannerCreative = "house_banner_tarn";
constexpr const char* kFullScreenCreative = "house_interstitial_tarn";

// Tested on each use, so that Host() builds a new one when the old object is gone.
Ref<HouseAdsHost> host;

// The open views, oldest first.
std::vector<FullScreenView*>& OpenViews() {
  // Plain pointers that own nothing: a view has to take itself out before it is destroyed.
  static std::vector<FullScreenView*> views;
  return views;
}

void Forget(FullScreenView* view) {
  std::erase(OpenViews(), view);
}

// Must run before any sprite uses these names. Both kinds of view reach Host() before they add
// their creative.
void NameCreatives() {
  ui::SpriteAtlas::Shared().AddFile(kBannerCreative, "ads/house_banner_tarn.svg");
  ui::SpriteAtlas::Shared().AddFile(kFullScreenCreative, "ads/house_interstitial_tarn.svg");
}

UISprite* AddSprite(GameObject* parent, std::string name, std::string sprite) {
  GameObject* o = CreateObject(std::move(name), parent);
  auto* s = o->AddComponent<UISprite>();
  s->spriteName = std::move(sprite);
  // Needs the sprite name set first, since the size comes from the sprite; MakeBannerView then
  // reads that size to place the banner.
  s->MakePixelPerfect();
  return s;
}

UILabel* AddCaption(GameObject* parent, std::string name, Vector3 at, float size) {
  GameObject* o = CreateObject(std::move(name), parent);
  o->transform.localPosition = at;
  auto* label = o->AddComponent<UILabel>();
  label->fontSize = size;
  label->bold = true;
  label->color = {1, 0.95f, 0.86f, 1};
  label->shadow = true;
  label->depth = 3;
  return label;
}

// The small "Ad" tag every advert carries in its top left corner.
void AddMark(GameObject* parent, Vector3 at) {
  UISprite* tag = AddSprite(parent, "HouseAdMark", "panel_plain");
  // Replaces the sprite's own size, and the positions callers pass are worked out for these 44 by
  // 24 units.
  tag->SetSize(44, 24);
  tag->color = {0.03f, 0.12f, 0.15f, 0.85f};
  tag->depth = 2;
  tag->transform().localPosition = at;
  UILabel* text = AddCaption(tag->gameObject(), "HouseAdMarkText", {0, 1, 0}, 17);
  text->text = "Ad";
  text->shadow = false;
  text->SetSize(40, 22);
}

}  // namespace

HouseAdsHost& Host() {
  if (!host) {
    NameCreatives();
    GameObject* root = CreateObject("HouseAds");
    DontDestroyOnLoad(root);
    host = root->AddComponent<HouseAdsHost>();
    // Registered along with the host, so a host rebuilt under a new engine is connected to that
    // engine's back key.
    engine::Engine::Current().SetBackKeyTaker(&FullScreenView::CloseNewest);
  }
  return *host;
}

GameObject* MakeBannerView(AdPosition position) {
  GameObject* view = CreateObject("HouseAdBanner", Host().gameObject());
  // Starts hidden; the banner switches it on when it should be seen.
  view->SetActive(false);
  view->AddComponent<UIPanel>()->depth = kBannerDepth;
  UISprite* creative = AddSprite(view, "HouseAdCreative", kBannerCreative);
  // The banner takes the taps that land on it, as a banner in its own view would.
  view->AddComponent<BoxCollider>()->size = {creative->width, creative->height};
  // Positions are measured from the canvas centre, and these offsets put the banner flush with an
  // edge. On a canvas 600 high, a banner 100 high gets 300 - 50 = 250 and spans 200 to 300.
  const float dy = kCanvasHeight / 2 - creative->height / 2;
  const float dx = (kCanvasWidth - creative->width) / 2;
  switch (position) {
    case AdPosition::Top:
      view->transform.localPosition = {0, dy, 0};
      break;
    case AdPosition::TopLeft:
      view->transform.localPosition = {-dx, dy, 0};
      break;
    case AdPosition::TopRight:
      view->transform.localPosition = {dx, dy, 0};
      break;
    case AdPosition::Bottom:
      view->transform.localPosition = {0, -dy, 0};
      break;
    case AdPosition::BottomLeft:
      view->transform.localPosition = {-dx, -dy, 0};
      break;
    case AdPosition::BottomRight:
      view->transform.localPosition = {dx, -dy, 0};
      break;
    case AdPosition::Center:
      break;
  }
  // Leaves a margin of 4 on both sides: 26 less half the tag's width of 44, and 16 less half its
  // height of 24.
  AddMark(view, {-creative->width / 2 + 26, creative->height / 2 - 16, 0});
  return view;
}

// The callback is replaced on each opening, but objectName counts only when the objects are built.
void FullScreenView::Open(const std::string& objectName, std::function<void()> onClose) {
  onClose_ = std::move(onClose);
  open_ = true;
  if (!root_) {
    GameObject* root = CreateObject(objectName, Host().gameObject());
    root->AddComponent<UIPanel>()->depth = kFullScreenDepth;
    // Covers the whole canvas, so taps do not reach the screen beneath.
    root->AddComponent<BoxCollider>()->size = {kCanvasWidth, kCanvasHeight};
    AddSprite(root, "HouseAdCreative", kFullScreenCreative)->depth = 1;
    AddMark(root, {-kCanvasWidth / 2 + 30, kCanvasHeight / 2 - 20, 0});
    caption_ = AddCaption(root, "HouseAdCaption", {0, -kCanvasHeight / 2 + 40, 0}, 26);
    caption_->SetSize(600, 40);

    UISprite* close = AddSprite(root, "HouseAdClose", "btn_close");
    close->depth = 4;
    close->transform().localPosition = {kCanvasWidth / 2 - 70, kCanvasHeight / 2 - 70, 0};
    auto* button = close->gameObject()->AddComponent<UIButton>();
    // The button's handler holds a bare `this`, so it checks that the view still exists first. A
    // weak pointer does this without prolonging anything.
    std::weak_ptr<bool> alive = alive_;
    button->onClick.emplace_back(&Host(), [this, alive](GameObject*) {
      if (!alive.expired()) RequestClose();
    });
    close_ = close->gameObject();
    root_ = root;
  }
  // Clears what the last showing left behind, such as a video's "Reward earned".
  SetCaption("");
  SetCloseVisible(true);
  root_->SetActive(true);
  // Removed before it is added, so a view opened twice is listed once, as the newest.
  Forget(this);
  OpenViews().push_back(this);
}

// Keeps the objects for the next opening and does not run the callback.
void FullScreenView::Close() {
  open_ = false;
  Forget(this);
  if (root_) root_->SetActive(false);
}

// Only asks: the view stays open until the owner's callback calls Close.
void FullScreenView::RequestClose() {
  if (open_ && onClose_) onClose_();
}

// Returns whether a view took the back key; false means no advert is on the screen.
bool FullScreenView::CloseNewest() {
  // A view whose objects went with an engine of the past is not on the screen.
  std::vector<FullScreenView*>& views = OpenViews();
  const auto shown =
      std::find_if(views.rbegin(), views.rend(), [](FullScreenView* v) { return bool(v->root_); });
  if (shown == views.rend()) return false;
  (*shown)->RequestClose();
  // The callback may have removed the view from the list, so `shown` must not be used from here
  // on.
  return true;
}

void FullScreenView::SetCaption(const std::string& text) {
  // There is no caption before the first opening, and the text is then dropped.
  if (caption_) caption_->text = text;
}

void FullScreenView::SetCloseVisible(bool visible) {
  if (close_) close_->SetActive(visible);
}

// Unlike Close, this also removes the objects, so a later Open builds them afresh. Repeated calls
// do no harm.
void FullScreenView::Discard() {
  open_ = false;
  Forget(this);
  if (root_) Destroy(root_.get());
  root_.reset();
}

// Without this the list would keep a pointer to a destroyed view, and the next back key would
// follow it.
FullScreenView::~FullScreenView() {
  Discard();
}

}  // namespace tarn::ads
