// The scenes around the match ("Splash", "MainMenu"), a gallery of the panels no screen of the
// game opens ("PanelGallery"), and the templates they and the long-lived objects need.
#pragma once

namespace tarn::scenes {

void RegisterAppScenes();

// "GameManager", "AdMobAndroidManager", "ChatManager_p10".
void RegisterManagerTemplates();
void RegisterSplashScene();
void RegisterMainMenuScene();
void RegisterPanelGalleryScene();

}  // namespace tarn::scenes
