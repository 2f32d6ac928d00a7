/*
 * Builds the match scene around one InGameManagerScript on the root: the part builders create the
 * board, panels and overlays, and their results are stored in the manager's fields, which tie the
 * scene together.
 */
#include "scenes/ludo_in_game.h"

#include "scenes/common.h"
#include "scenes/match_parts.h"
#include "scenes/online_scenes.h"
#include "scenes/widgets.h"
#include "shell/constants.h"

namespace tarn::scenes {
namespace {

void BuildLudoInGame() {
  AddStartupStep();
  SoundManager* sounds = SharedSoundManager();
  AddSprite(nullptr, "Background", "bg_match", {}, -100);

  GameObject* root = Place(nullptr, "_InGameManagerScript");
  auto* manager = root->AddComponent<InGameManagerScript>();
  manager->soundManager = sounds;

  GameObject* board = Place(root, "Board");
  board->transform.localScale = {kBoardScale, kBoardScale, 1};
  // Fills the manager's point and line lists, so the index in each is the object's number minus
  // one.
  BuildBoard(board, manager->listVertex, manager->listEdges);

  manager->youPlayer = BuildSidePanel(root, true, manager, sounds);
  manager->oppPlayer = BuildSidePanel(root, false, manager, sounds);

  AddSprite(root, "logo", "logo_wordmark", {-230, 585, 0}, 1, 0.38f);
  manager->m_PauseButton = AddButton(root, "m_PauseButton", "btn_pause", {300, 585, 0}, 1, 0.8f);

  // The hint's markers go under board, so they shrink with its 0.9 scale as the points do; the
  // buttons and plates go under root at full size.
  BuildMatchHelp(root, board, *manager);
  BuildSetUpScreen(root, *manager);
  manager->pauseScreenScript = BuildPauseScreen(root, sounds);
  manager->podiumScreen = BuildPodium(root, sounds);
  manager->onLineControllerScript = BuildWaitingRoom(root, sounds);
}

}  // namespace

void RegisterLudoInGame() {
  RegisterMatchTemplates();
  RegisterOnlineTemplates();
  RegisterScene(std::string(Constants::LudoInGame), BuildLudoInGame);
}

}  // namespace tarn::scenes
