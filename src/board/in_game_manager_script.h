// The controller of the match scene: it wires the board of the chosen layout, runs the local
// set-up screen (or waits for the online room), creates both sides, hands the turn from side to
// side, ends the match on the results screen, and handles the pause button and the back key.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/kelv_player_script.h"
#include "board/move_search.h"
#include "board/waiting_room.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "rules/computer.h"
#include "rules/position.h"
#include "shell/settings.h"
#include "shell/sound_manager.h"

namespace tarn {

class PauseScreenScript;
class PodiumScreen;

// A side of the board as the rules core names it: the near one is this device's owner's.
constexpr rules::Side SideOf(bool isMe) {
  return isMe ? rules::kNear : rules::kFar;
}

// The start of a turn: the position, and the name of the piece on each point ("" for none), so
// that the board can be set back to it with the same pieces.
struct TurnStartRecord {
  rules::Position position;
  PieceNames names;
};

class InGameManagerScript : public Component {
 public:
  std::vector<Ref<GameObject>> listVertex;
  std::vector<Ref<GameObject>> listEdges;
  Ref<Kelv_PlayerScript> youPlayer, oppPlayer;
  bool isYouTiger = false, isYouGoat = false;
  bool isTarn16Selected = false;

  Ref<GameObject> m_ModeScreen;
  Ref<UIButton> m_GameMode0, m_GameMode1, m_GameMode2;
  Ref<GameObject> m_SelectedImage_Mode0, m_SelectedImage_Mode1, m_SelectedImage_Mode2;
  Ref<UIButton> m_Tarn16Button, m_TigerGoatButton;
  Ref<GameObject> m_SelectedImage_16, m_SelectedImage_TG;
  Ref<UIButton> m_TigerButton, m_GoatButton;
  Ref<GameObject> m_SelectedImage_T, m_SelectedImage_G;
  Ref<UILabel> m_lbl_TigerButton, m_lbl_GoatButton;
  Ref<GameObject> m_Tiger_Line, m_Goat_Line;
  Ref<UIButton> m_PlayButton, m_BackButton;
  Ref<UISprite> m_HeaderiCon;
  Ref<UILabel> lbl_ModeScreenHeader, lbl_UnderLIne;
  Ref<GameObject> m_Cointainer;
  Ref<UIButton> m_PauseButton;
  Ref<PauseScreenScript> pauseScreenScript;
  Ref<PodiumScreen> podiumScreen;
  Ref<WaitingRoom> onLineControllerScript;
  Ref<SoundManager> soundManager;

  // The computer's level and the turn clock, on the set-up screen: a button per level (Easy,
  // Medium, Hard, Perfect) and per clock (15 s, 30 s, 60 s, none), each with its selection mark.
  Ref<GameObject> m_LevelRow, m_ClockRow;
  std::array<Ref<UIButton>, 4> m_LevelButtons, m_ClockButtons;
  std::array<Ref<GameObject>, 4> m_LevelSelected, m_ClockSelected;
  // Against the computer: the hint (markers on the suggested move's points, and what it says)
  // and taking moves back.
  Ref<UIButton> m_HintButton, m_UndoButton;
  Ref<GameObject> m_HintFrom, m_HintTo;
  Ref<GameObject> m_HintPlate;
  Ref<UILabel> lbl_Hint;
  // A large solved table being made for Perfect: its bar and a cancel button.
  Ref<GameObject> m_TablePlate;
  Ref<UISprite> spr_TableBar;
  Ref<UILabel> lbl_Table;
  Ref<UIButton> m_TableCancelButton;

  // The match's level and clock, fixed when it starts.
  rules::Level computerLevel = rules::Level::kEasy;
  int iTurnClock = Settings::kStandardTurnClock;
  // Every turn's start, oldest first; the last is the turn being played.
  std::vector<TurnStartRecord> listTurnStarts;
  // The computer's search (for a level above Easy) and the hint's.
  std::unique_ptr<MoveSearch> computerSearch, hintSearch;
  // Whose turn it is: the side to move of the match's position. It passes when a turn starts, and
  // as soon as the other device has ended its own.
  rules::Side sideToMove = rules::kNear;

  void Start() override;
  void Update() override;

  // --- Set-up screen and pause
  void PauseButtonTap(GameObject* go);
  void Tarn16ButtonOnTap(GameObject* go);
  void TigerGoatButtonOnTap(GameObject* go);
  void TigerButtonOnTap(GameObject* go);
  void GoatButtonOnTap(GameObject* go);
  void PlayButtonOnTap(GameObject* go);
  void BackButtonOnTap(GameObject* go);
  void GameMode0OnTap(GameObject* go);
  void GameMode1OnTap(GameObject* go);
  void GameMode2OnTap(GameObject* go);
  void LevelButtonOnTap(int level);
  void ClockButtonOnTap(int clock);
  void HintButtonOnTap(GameObject* go);
  void UndoButtonOnTap(GameObject* go);
  void TableCancelButtonOnTap(GameObject* go);

  // --- The match
  void ReadyForGame(std::string whoCanStartGame, int iMode);
  void InitPlayer(const std::string& whoCanStartGame);
  void PlayerHandler(bool isMe, int status);
  Routine IE_PlayerHandler(bool isMe, int status);
  bool CheckIsGameOver() const;
  void ShowGameOverScreenForOnline();
  void StopAllTimer();
  void DisconnectChat();

  // --- Setting the match from a position (undo, and a match resumed)
  // Puts the pieces where the position has them (named as given, else by their point), sets the
  // side to move, and starts its turn as at the start of a match: counters and timer follow.
  void SetMatchPosition(const rules::Position& position, const PieceNames* names = nullptr);
  // Back to the player's previous turn: the last move of each side taken back.
  bool CanUndo() const;
  bool CanHint() const;
  // The hashes of the positions the match's turns started from before the current one.
  std::vector<std::uint64_t> EarlierPositions() const;
  // The table Perfect and the hint play this match from, if it is at hand.
  const rules::SolvedTable* MatchTable() const;

  // --- The board
  void InitAndSetVertes();
  void InitAndSetEdges();
  void SetDicValuesForVertex();
  void HideEdgeAndVertexByNumber();
  void SetBboxCollider(bool bValue);
  void HideAllLineAndVertexActived();

  // --- The position, as the rules core reads it
  // The rule set, layout, tiger side and captures of the match in play.
  rules::Variant MatchVariant() const;
  // The pieces where the board's points hold them, with toMove to move.
  rules::Position BoardPosition(rules::Side toMove) const;
  rules::Position MatchPosition() const { return BoardPosition(sideToMove); }
  // A side has no live piece left, or the side to move has no legal move.
  bool PositionIsOver() const;
  // The object of point k (nullptr for none), and the point of an object (0 for none).
  GameObject* VertexAt(int k) const;
  int PointOf(const GameObject* vertex) const;

  // The random draws of a local match: the layout of a draw in 1-99 (1-32: 0, 34-65: 1, the
  // rest: 2), and the first mover of a draw in 0-99 (an even one: the near side).
  static int LayoutOfDraw(int draw);
  static bool NearMovesFirst(int draw) { return draw % 2 == 0; }

 private:
  void PlayTap();
  void SelectLayout(int layout);
  void ChooseSide(bool tiger);
  void ShowRuleSet(bool tarn16);
  void GreySideButtons();
  // The winner by live pieces (a tie goes to the far side), shown on the results screen.
  void DecideWinner();
  bool ResultsShowing() const;
  // A match on this device against the computer, from the set-up screen (not the computer that
  // stands in for an online opponent).
  bool AgainstComputer() const;
  void ShowLevel(rules::Level level);
  void ShowClock(int seconds);
  // At the start of a match on this device: its clock, its computer's search, its table.
  void PrepareMatchHelp();
  void RecordTurnStart();
  void ShowHint(const std::optional<rules::Move>& move);
  void HideHint();
  // Each frame: the hint's result, the help buttons' state, the table's progress.
  void UpdateHelp();
  void ShowTableProgress();
  void ShowTappable(const Ref<UIButton>& button, bool tappable);
  bool againstComputer_ = false;
  bool hintPending_ = false;
  const rules::SolvedTable* tableAtStart_ = nullptr;
};

}  // namespace tarn
