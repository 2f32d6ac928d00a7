// One side of the board: its pieces and move lists, the turn and capture engine, the computer's
// move choice, the turn timer and the side panel (name, turn arrow, live-piece counter).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "board/vertex_map.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"
#include "rules/bitboard.h"
#include "rules/board.h"
#include "shell/sound_manager.h"

namespace tarn {

class InGameManagerScript;
class Kelv_GotiScript;
class MoveSearch;

// The name of the piece on each point, by point number ("" for none).
using PieceNames = std::array<std::string, rules::kPointCount + 1>;

// What a side reports through CallBack: the first turn of the match is to start, or its own turn
// is over.
enum TurnStatus : int { kMatchStart = 0, kTurnOver = 2 };

class Kelv_PlayerScript : public Component {
 public:
  // --- The side and its moves
  bool isMe = true;
  bool isAI = false;
  bool isTiger = false;
  bool isGoat = true;
  std::string prf_Vertex = "Goti";  // the piece template
  Color gotiColor = Color::White();
  std::vector<Ref<GameObject>> listVertex;
  std::vector<Ref<GameObject>> listGoti;
  Ref<GameObject> goVertexFrom;
  std::vector<Ref<GameObject>> listOfNextVertex;
  VertexMap<int> listDirection;
  VertexMap<Ref<GameObject>> dicKillVertex;
  std::vector<Ref<GameObject>> listActiveScledGoti;
  Ref<GameObject> goKillerGoti;
  int32_t iKillingCount = 0;
  bool bGotiMoving = false;
  bool isTouchEnable = true;
  bool isCallBackSended = false;
  bool isCallEndLoopKill = false;
  bool isWinner = false;
  Callback<bool, int> CallBack;
  Ref<InGameManagerScript> _InGameManagerScript;
  Ref<NetView> _NetView;
  Ref<UILabel> lbl_Name;
  Ref<SoundManager> soundManager;

  // --- Panel
  Ref<GameObject> m_Arrow;
  Vector3 pos{}, toPos{};
  Ref<TweenLabelCounter> tlc_Count;
  Ref<UILabel> lbl_Count;
  std::string pfbs_MultipleKill = "MultipleKill";  // the capture banner template
  Ref<UIButton> m_AddFriendButton;
  std::string playerId;

  // --- Timer
  float fMaxTimeToChaal = 15;  // 0: no clock, and no automatic move
  float fTimerTime = 0;
  Ref<UISprite> spr_TimerBg;
  Ref<UILabel> lbl_TimerCount;
  Ref<GameObject> OnlineTimerBg;
  Ref<GameObject> m_TimerSounObj;
  Ref<AudioSource> timerAudioSource;
  Ref<GameObject> m_TimeOutBg;
  Ref<TweenPosition> TimeOutTweenPos;
  Ref<TweenScale> TimeOutTweenScl;
  Ref<GameObject> LeaveFromGameBg;
  Ref<TweenPosition> LeaveFromGameTweenPos;
  Ref<TweenScale> LeaveFromGameTweenScl;

  void Awake() override;
  void OnEnable() override;
  void Start() override;

  // --- Turns, moves and captures
  void InitAndDrawVertex(bool bMe, bool bAi, bool bTiger, bool bGoat, const std::string& plrName,
                         const std::vector<Ref<GameObject>>& _listVertex);
  void TurnStart();
  void TurnEnd();
  void TapOnVertex(GameObject* goTapedOn);
  bool IsReadyForChaalForNormalMode();
  bool IsReadyForChaalForTiger();
  bool IsReadyForChaalForGoat();
  Routine KillVertex(Ref<GameObject> go, float delay);
  Routine CheckInLoopAndKill(bool isRpc, Ref<GameObject> goVertex, float delay);
  Routine SetTouchEnable();
  Routine SendCallBackToGameOver(float fDelay);
  void HideBoxCollider();
  void ShowGameOver();
  int iNoOfGotiLive() const;
  // Replaces the side's pieces by pieces on those points, named as given (else by the point).
  void SetPieces(rules::Bitboard points, const PieceNames* names);
  // Stops whatever the side's turn has under way (routines, timer, banners, selection), so that
  // the board can be set anew.
  void ResetTurn();
  // The player's turn, with no move of it made yet.
  bool IsWaitingForMove() const;

  // --- The computer
  Routine AIChaalForNormalMode();
  Routine AIChaalForTiger();
  Routine AIChaalForGoat();

  // --- Timer and time-outs
  void StartTimer();
  void StopTimer();
  // Quiet while the match is paused; the first tick after it brings the ticking back.
  void SilenceTimer();
  void UpdateTimer();
  void SetColor(float fillAmount);
  void EndTimer();
  Routine TimeOutAutoPlayerChaalForNormalMode(float fDelay);
  Routine TimeOutAutoPlayerChaalForTiger();
  Routine TimeOutAutoPlayerChaalForGoat();
  void ShowOnlineTimeOverBg();
  void HideOnlineTimeOutBg();
  void ShowLeaveFromBg();
  void HideLeaveFromBg();
  void RemodeNetPlayer();

  // --- Panel
  void PlayArrowAnim();
  void StopArrowAnim();
  Routine UpdateCount(float delay, float duration);
  void CheckAndShowAddFriendButton(const std::string& strID);
  void AddFriendButtonOnTap(GameObject* go);

  // --- Received moves (online)
  void RPCHandale_PlayerChaalEnd(int _iDirction, const std::string& _nameVertexFrom,
                                 const std::string& _nameVertexTo);
  void RPCHandale_PlayerTurmEnd(bool bStatus);
  void RPCHandale_GameOver(bool bValues);

  // The points that have legal moves for this side, one entry per move (captures too when
  // withCaptures); kills, when given, receives one entry per capture.
  std::vector<Ref<GameObject>> CollectMoves(bool withCaptures,
                                            std::vector<Ref<GameObject>>* kills = nullptr) const;
  // This device's own view: set, and owned here (online only).
  bool HasOwnView() const;

 private:
  enum class Chooser { Computer, TimeOut };
  // The computer's and the time-out's move: both select through the piece's own operation and
  // move through TapOnVertex; they differ in their waits and in preferring captures.
  Routine AutoMove(Chooser chooser, bool withCaptures, float firstWait);
  // The rest of the computer's turn at a level above Easy: the searched move, through the same
  // selection and tap, at the same moments.
  Routine SearchedMove();
  MoveSearch* ComputerSearch() const;
  void PlacePiece(int point, const std::string& name);
  void DropSelection(bool always);
  void SelectPieceOn(GameObject* vertex);
  // Empties the piece list and reports the turn once: this side had no move and loses.
  void ReportNoMove();
  bool MarkMovable(bool withCaptures, float pulse, bool mark);
  void StopPulse();
  void SetPointsTappable(bool enabled);
  // Every live piece unselected, without its ring, and taking taps or not.
  void ReleasePieces(bool tappable);
  void ShowBanner(const Ref<GameObject>& banner, const Ref<TweenPosition>& slide,
                  const Ref<TweenScale>& grow);
  bool ResultsShowing() const;
  Kelv_GotiScript* PieceAt(const Ref<GameObject>& vertex) const;
};

}  // namespace tarn
