// How house adverts appear: objects under one root kept across scenes ("HouseAds"), drawn above
// the game and taking the taps that land on them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/adverts.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn::ads {

// Carries the routines and tap handlers of the house adverts.
class HouseAdsHost final : public Component {};

// The host on the root "HouseAds", made on first use (and again when the engine that held the
// previous one has gone).
HouseAdsHost& Host();

// The banner strip ("HouseAdBanner"), inactive until shown.
GameObject* MakeBannerView(AdPosition position);

// A full-screen advert with its close button ("HouseAdClose") and a caption line. The back key
// closes the newest open one as its close button would, and goes no further.
class FullScreenView {
 public:
  // onClose runs when the close button is tapped or the back key pressed, as long as the view is
  // open.
  void Open(const std::string& objectName, std::function<void()> onClose);
  void Close();
  void SetCaption(const std::string& text);
  void SetCloseVisible(bool visible);
  bool isOpen() const { return open_; }
  // Removes the objects for good.
  void Discard();
  ~FullScreenView();

  // Closes the newest view on the screen as its close button would; false when none shows.
  static bool CloseNewest();

 private:
  void RequestClose();

  Ref<GameObject> root_;
  Ref<UILabel> caption_;
  Ref<GameObject> close_;
  std::function<void()> onClose_;
  bool open_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the close button's handler
};

}  // namespace tarn::ads
