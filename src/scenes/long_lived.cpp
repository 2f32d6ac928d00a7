/*
 * Hands the engine named builder functions for the long-lived objects and the app's scenes;
 * RegisterAppScenes is the entry point, and registers the manager, profile and friend templates
 * before the scenes.
 */
#include "scenes/app_scenes.h"
#include "scenes/friends_screens.h"
#include "scenes/profile_screens.h"
#include "scenes/social_managers.h"
#include "shell/cv_admob_ad.h"

namespace tarn::scenes {

void RegisterManagerTemplates() {
  RegisterTemplate("GameManager", MakeGameManager);
  RegisterTemplate("AdMobAndroidManager", [](GameObject* parent) {
    GameObject* o = CreateObject("AdMobAndroidManager", parent);
    o->AddComponent<CV_AdMobAd>();
    return o;
  });
  RegisterTemplate("ChatManager_p10", MakeChatManager);
}

void RegisterAppScenes() {
  RegisterManagerTemplates();
  RegisterProfileTemplates();
  RegisterFriendTemplates();
  RegisterSplashScene();
  RegisterMainMenuScene();
  RegisterPanelGalleryScene();
}

}  // namespace tarn::scenes
