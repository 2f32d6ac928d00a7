// Names every screen shares: storage keys of the settings, scene names, the scene loader, and the
// fixed board tables of the three layouts (defined with the board).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "profile/local_storage_keys.h"

namespace tarn {

class Constants {
 public:
  static constexpr std::string_view IS_GAME_MUSIC = LocalStorageKeys::IS_GAME_MUSIC;
  static constexpr std::string_view IS_GAME_SOUND_FX = LocalStorageKeys::IS_GAME_SOUND_FX;
  // The computer's level ("easy", "medium", "hard", "perfect") and the turn clock of a match on
  // this device (15, 30 or 60 seconds, or 0 for none), as the set-up screen last chose them.
  static constexpr std::string_view COMPUTER_LEVEL = "COMPUTER_LEVEL";
  static constexpr std::string_view TURN_CLOCK = "TURN_CLOCK";

  static constexpr std::string_view MainMenu = "MainMenu";
  static constexpr std::string_view LudoInGame = "LudoInGame";
  static constexpr std::string_view OnLineModeScene = "OnLineModeScene";

  // Waits delay seconds of game time, then replaces the scene. Run it on the calling screen:
  // StartCoroutine(Constants::LoadScene(0, "MainMenu")). An unknown scene logs one line and the
  // game stays where it is.
  static Routine LoadScene(float delay, std::string sceneName);

  // The board of the three layouts (defined with the board). Neighbour and line tables: row k - 1
  // is point k, column d the direction key (0 t, 1 tr, 2 r, 3 rb, 4 b, 5 bl, 6 l, 7 lt); 0 where
  // there is none. Layouts 1 and 2 are layout 0 without their hidden points and lines.
  using BoardTable = std::vector<std::vector<int>>;
  static const BoardTable listVertexInfo_0, listVertexInfo_1, listVertexInfo_2;
  static const BoardTable listEdgeInfo_0, listEdgeInfo_1, listEdgeInfo_2;
  // Start points by layout: each side's pieces, and each side's tiger in the tiger-and-goat game.
  static const std::vector<int> listYouVertexs_0, listYouVertexs_1, listYouVertexs_2;
  static const std::vector<int> listOppVertexs_0, listOppVertexs_1, listOppVertexs_2;
  static const std::vector<int> listYouTigerVertexs_0, listYouTigerVertexs_1, listYouTigerVertexs_2;
  static const std::vector<int> listOppTigerVertexs_0, listOppTigerVertexs_1, listOppTigerVertexs_2;
  // Names of the point and line objects that layouts 1 and 2 hide, in hiding order.
  static const std::vector<std::string> listHideVertexs_1, listHideVertexs_2;
  static const std::vector<std::string> listHideEdge_1, listHideEdge_2;
};

}  // namespace tarn
