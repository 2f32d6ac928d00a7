// Online play as scene content: the lobby "OnLineModeScene", the waiting room panel of the match
// scene and the networked player object's template.
#pragma once

#include "online/on_line_controller_script.h"
#include "platform/engine.h"
#include "shell/sound_manager.h"

namespace tarn::scenes {

// "OnLinePlayer": a player's badge in the waiting room (name, avatar, the own-player marker).
void RegisterOnlineTemplates();
void RegisterOnLineModeScene();
// "onLineControllerScript", hidden, with "Me_Parent", "Opp_Parent" and the friends screens.
OnLineControllerScript* BuildWaitingRoom(GameObject* parent, SoundManager* sounds);

}  // namespace tarn::scenes
