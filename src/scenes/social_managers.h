// The long-lived objects of friends and presence as scene content: "ChatManager_p10" with its
// online popup and invite popup, and "GameManager" with the online-play banner.
#pragma once

#include "platform/engine.h"

namespace tarn::scenes {

GameObject* MakeChatManager(GameObject* parent);
GameObject* MakeGameManager(GameObject* parent);

}  // namespace tarn::scenes
