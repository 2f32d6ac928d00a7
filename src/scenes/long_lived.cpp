#include "scenes/app_scenes.h"
#include "scenes/chat_manager.h"
#include "scenes/game_manager.h"
#include "scenes/profile_screens.h"
#include "shell/cv_admob_ad.h"

namespace tarn::scenes {

void RegisterManagerTemplates() {
  RegisterTemplate("GameManager", [](GameObject* parent) {
    GameObject* o = CreateObject("GameManager", parent);
    o->AddComponent<GameManager>();
    return o;
  });
  RegisterTemplate("AdMobAndroidManager", [](GameObject* parent) {
    GameObject* o = CreateObject("AdMobAndroidManager", parent);
    o->AddComponent<CV_AdMobAd>();
    return o;
  });
  RegisterTemplate("ChatManager_p10", [](GameObject* parent) {
    GameObject* o = CreateObject("ChatManager_p10", parent);
    o->AddComponent<ChatManager>();
    return o;
  });
}

void RegisterAppScenes() {
  RegisterManagerTemplates();
  RegisterProfileTemplates();
  RegisterSplashScene();
  RegisterMainMenuScene();
  RegisterPanelGalleryScene();
}

}  // namespace tarn::scenes
