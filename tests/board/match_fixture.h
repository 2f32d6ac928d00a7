// A fresh engine with the match scene loaded, stepped on a virtual 60 Hz clock, and helpers that
// compose board positions, tap points and pieces through the real hit test, and read the board.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/board_walk.h"
#include "board/directions.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_goti_script.h"
#include "board/kelv_player_script.h"
#include "board/podium_screen.h"
#include "platform/audio.h"
#include "profile/player_profile.h"
#include "runtime/engine/engine.h"
#include "runtime/engine/services.h"
#include "runtime/headless/recording_audio.h"
#include "runtime/ui/ui_system.h"
#include "scenes/common.h"
#include "scenes/computer_match.h"
#include "scenes/ludo_in_game.h"
#include "shell/pause_screen_script.h"
#include "shell/settings.h"
#include "shell/store_fixture.h"

namespace tarn::testing {

struct Position {
  bool tigerGoat = false;
  int layout = 0;
  bool nearIsTiger = true;     // tiger-and-goat: which side has the tiger
  std::vector<int> near, far;  // points of each side's pieces (a tiger side: one point)
  bool nearMoves = true;       // whose turn comes first
  bool farIsComputer = false;
};

class MatchTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  MatchTest() {
    ProcessStore();
    engine::SetResourceRoots(engine::DefaultResourceRoots(""));
    InstallAudio(&audio);
    Settings::isOnLineMode = false;
    Settings::isSetBotAI = false;
    Settings::isTigerGoatMode = false;
    Settings::isPause = false;
    Settings::get().SetGameSoundFX(true);
    Settings::get().SetGameMusic(true);
    Settings::get().IsAiMode = false;
    Time::SetTimeScale(1);
    engine.Seed(7);
    scenes::RegisterLongLivedTemplates();
    scenes::RegisterLudoInGame();
  }
  ~MatchTest() override {
    ui::UiSystem::Shared().CloseAllAlerts();
    InstallAudio(nullptr);
  }

  // Loads the match scene and runs its first frame (the set-up screen shows).
  void LoadMatchScene(bool againstComputer) {
    Settings::get().IsAiMode = againstComputer;
    engine.StartScene("LudoInGame");
    Frames(1);
    manager = Find("_InGameManagerScript")->GetComponent<InGameManagerScript>();
    ASSERT_NE(manager, nullptr);
  }

  // Starts a match through the set-up screen, then puts the pieces where the position says and
  // gives the first turn to the side it names.
  void Compose(const Position& p) {
    LoadMatchScene(p.farIsComputer);
    if (p.tigerGoat) {
      manager->TigerGoatButtonOnTap(nullptr);
      p.nearIsTiger ? manager->TigerButtonOnTap(nullptr) : manager->GoatButtonOnTap(nullptr);
    }
    (p.layout == 0   ? manager->GameMode0OnTap(nullptr)
     : p.layout == 1 ? manager->GameMode1OnTap(nullptr)
                     : manager->GameMode2OnTap(nullptr));
    manager->PlayButtonOnTap(nullptr);
    manager->StopAllCoroutines();  // the first turn is started below, for the side named
    Arrange(*you(), p.near);
    Arrange(*opp(), p.far);
    manager->StartCoroutine(manager->IE_PlayerHandler(p.nearMoves, 0));
    Frames(1);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  void Seconds(double seconds) {
    const auto frames = static_cast<int>(seconds / kFrame + 0.5);
    Frames(frames);
  }
  // A tap at the centre of the object's tap area, hit-tested as a finger's would be.
  void Tap(GameObject* o) {
    ASSERT_NE(o, nullptr);
    const auto* area = o->GetComponent<BoxCollider>();
    ASSERT_NE(area, nullptr);
    const Vector3 at = o->WorldPosition();
    const Vector2 point{at.x + area->center.x, at.y + area->center.y};
    ASSERT_EQ(ui::UiSystem::Shared().HitTest(point), o) << "the tap on " << o->name() << " misses";
    engine.Frame(kFrame, [&] { ui::UiSystem::Shared().Tap(point); });
  }
  // A tap at a canvas point, wherever it lands.
  void TapAt(Vector2 point) {
    engine.Frame(kFrame, [&] { ui::UiSystem::Shared().Tap(point); });
  }
  void TapPoint(int k) { Tap(Vertex(k)); }
  void TapPiece(int k) {
    Kelv_GotiScript* piece = PieceOn(Vertex(k));
    ASSERT_NE(piece, nullptr) << "no piece on " << k;
    Tap(piece->gotu->gameObject());
  }

  GameObject* Vertex(int k) const { return manager->listVertex[k - 1].get(); }
  Kelv_PlayerScript* you() const { return manager->youPlayer.get(); }
  Kelv_PlayerScript* opp() const { return manager->oppPlayer.get(); }
  // 'o' near piece, '*' far piece, '.' empty.
  char At(int k) const {
    const Kelv_GotiScript* piece = PieceOn(Vertex(k));
    return !piece ? '.' : piece->isMe ? 'o' : '*';
  }
  // The point numbers of a list of point objects, sorted.
  std::vector<int> Numbers(const std::vector<Ref<GameObject>>& points) const {
    std::vector<int> numbers;
    for (const Ref<GameObject>& p : points)
      for (int k = 1; k <= kPointCount; ++k)
        if (Vertex(k) == p.get()) numbers.push_back(k);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }
  // Capture landings of the selected piece: landing -> jumped point.
  std::map<int, int> Kills(const Kelv_PlayerScript& side) const {
    std::map<int, int> kills;
    for (const auto& [landing, over] : side.dicKillVertex.Entries())
      kills[Numbers({landing})[0]] = Numbers({over})[0];
    return kills;
  }
  bool Turn(const Kelv_PlayerScript* side) const { return side->m_Arrow->activeSelf(); }
  bool ResultsShowing() const { return manager->podiumScreen->gameObject()->activeSelf(); }
  int Played(const char* clip) const { return audio.OneShotCount(clip); }

  headless::RecordingAudio audio;
  engine::Engine engine;
  InGameManagerScript* manager = nullptr;

 private:
  // Keeps as many of the side's pieces as there are points, moves them there, removes the rest.
  void Arrange(Kelv_PlayerScript& side, const std::vector<int>& points) {
    for (size_t i = 0; i < side.listGoti.size(); ++i) {
      GameObject* piece = side.listGoti[i].get();
      if (i >= points.size()) {
        engine.DestroyNow(piece);
        continue;
      }
      piece->SetParent(Vertex(points[i]));
      piece->transform.localPosition = {1, 1, 1};
    }
  }
};

}  // namespace tarn::testing
