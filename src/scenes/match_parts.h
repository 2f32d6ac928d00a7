// The parts the "LudoInGame" scene is built from: the board, the two side panels, the set-up
// screen, the pause screen, the results podium and the templates of pieces and banners.
#pragma once

#include <vector>

#include "board/in_game_manager_script.h"
#include "board/kelv_player_script.h"
#include "board/podium_screen.h"
#include "platform/engine.h"
#include "shell/pause_screen_script.h"
#include "shell/sound_manager.h"

namespace tarn::scenes {

// Board layout in board units: points 120 apart across and 95 apart up, row 0 at the bottom.
inline constexpr float kColumnStep = 120, kRowStep = 95;
inline constexpr float kBoardScale = 0.9f;

// The 37 point and 76 line objects, in number order.
void BuildBoard(GameObject* parent, std::vector<Ref<GameObject>>& points,
                std::vector<Ref<GameObject>>& lines);
Kelv_PlayerScript* BuildSidePanel(GameObject* parent, bool near, InGameManagerScript* manager,
                                  SoundManager* sounds);
void BuildSetUpScreen(GameObject* parent, InGameManagerScript& manager);
// Against the computer: the hint and undo buttons, the hint's markers and plate, and the bar of a
// solved table being made.
void BuildMatchHelp(GameObject* parent, GameObject* board, InGameManagerScript& manager);
PauseScreenScript* BuildPauseScreen(GameObject* parent, SoundManager* sounds);
PodiumScreen* BuildPodium(GameObject* parent, SoundManager* sounds);
// "Goti" (a piece) and "MultipleKill" (the capture banner).
void RegisterMatchTemplates();

}  // namespace tarn::scenes
