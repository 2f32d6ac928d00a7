// Starting the match (local or online), handing the turn from side to side, and its end.
#include "board/in_game_manager_script.h"
#include "board/podium_screen.h"
#include "profile/player_profile.h"
#include "profile/util.h"
#include "shell/chat_connection.h"
#include "shell/cv_admob_ad.h"
#include "shell/settings.h"

namespace tarn {

// The match state is settled before InitPlayer runs, because it reads it: the board is built for
// iModeType, and the first mover is found by comparing whoCanStartGame with the playerId that
// BindNetPlayers sets.
void InGameManagerScript::ReadyForGame(std::string whoCanStartGame, int iMode) {
  PlayerProfile::iModeType = iMode;
  Settings::get().IsAiMode = false;
  Settings::isTigerGoatMode = false;  // online matches are always the sixteen-pieces game
  isYouTiger = isYouGoat = false;
  if (WaitingRoom* room = onLineControllerScript.get()) {
    room->gameObject()->SetActive(false);
    if (youPlayer && oppPlayer) room->BindNetPlayers(*youPlayer, *oppPlayer);
  }
  InitPlayer(whoCanStartGame);
}

// Builds the board first, since both sides are handed listVertex, then sets up the sides and
// queues the first turn. When either side is missing the board still stands, but no turn starts.
void InGameManagerScript::InitPlayer(const std::string& whoCanStartGame) {
  InitAndSetVertes();
  InitAndSetEdges();
  SetDicValuesForVertex();
  HideEdgeAndVertexByNumber();
  DisconnectChat();
  CV_AdMobAd::Instance().ShowBannerBottom();
  Kelv_PlayerScript* you = youPlayer.get();
  Kelv_PlayerScript* opp = oppPlayer.get();
  if (!you || !opp) return;
  const auto callBack = Callback<bool, int>(this, &InGameManagerScript::PlayerHandler);
  bool nearFirst = false;
  if (Settings::isOnLineMode) {
    Util::Log("whoCanStartGame : " + whoCanStartGame);
    you->InitAndDrawVertex(true, false, false, true, "", listVertex);
    you->CallBack = callBack;
    opp->InitAndDrawVertex(false, false, false, true, "", listVertex);
    opp->CallBack = callBack;
    const std::string youName = you->lbl_Name ? you->lbl_Name->text : "";
    Util::Log("youPlayer.lbl_Name.text.ToString () : " + youName);
    Util::Log("oppPlayer.lbl_Name.text.ToString () : " +
              (opp->lbl_Name ? opp->lbl_Name->text : std::string()));
    // The first mover is named by player id (the binding gave each side its player's id): two
    // players may share a display name, and then both would move first. One profile on two
    // devices shares the id too; then the host moves first, which both devices agree on.
    if (!you->playerId.empty() && you->playerId == opp->playerId)
      nearFirst = MultiplayerService().IsHost();
    else
      nearFirst = !whoCanStartGame.empty() && whoCanStartGame == you->playerId;
  } else {
    if (PlayerProfile::iModeType == 1 || PlayerProfile::iModeType == 2)
      for (Kelv_PlayerScript* side : {you, opp}) side->transform().localPosition.x = 0;
    const bool tigerGoat = Settings::isTigerGoatMode;
    const bool computer = Settings::get().IsAiMode;
    // In the tiger-and-goat game the far side takes the opposite role: with isYouTiger true and
    // isYouGoat false, near is the tiger and far the goat. Otherwise !tigerGoat makes both sides
    // goats and neither a tiger.
    you->InitAndDrawVertex(true, false, tigerGoat && isYouTiger, !tigerGoat || isYouGoat,
                           computer ? "You" : "Player-1", listVertex);
    you->CallBack = callBack;
    opp->InitAndDrawVertex(false, computer, tigerGoat && !isYouTiger, !tigerGoat || !isYouGoat,
                           computer ? "Computer" : "Player-2", listVertex);
    opp->CallBack = callBack;
    nearFirst = NearMovesFirst(Random::Range(0, 100));
    // Must come before the first turn starts: it empties listTurnStarts, which the hand-over then
    // fills, and may change each side's fMaxTimeToChaal.
    PrepareMatchHelp();
  }
  StartCoroutine(IE_PlayerHandler(nearFirst, kMatchStart));
}

// Runs the hand-over as a coroutine of the manager, so the StopAllCoroutines in SetMatchPosition
// can cancel one still waiting.
void InGameManagerScript::PlayerHandler(bool isMe, int status) {
  StartCoroutine(IE_PlayerHandler(isMe, status));
}

// A missing side doesn't count as beaten. A side without a legal move also ends the match here,
// because its piece list is emptied while its pieces stay on the board.
bool InGameManagerScript::CheckIsGameOver() const {
  return (youPlayer && youPlayer->iNoOfGotiLive() <= 0) ||
         (oppPlayer && oppPlayer->iNoOfGotiLive() <= 0);
}

// Both sides must exist; the callers check. With 5 pieces against 3 near wins, with 4 against 4
// far does, so exactly one side is marked.
void InGameManagerScript::DecideWinner() {
  // A tie goes to the far side.
  const bool nearWins = youPlayer->iNoOfGotiLive() > oppPlayer->iNoOfGotiLive();
  youPlayer->isWinner = nearWins;
  oppPlayer->isWinner = !nearWins;
}

// The meaning of isMe depends on status: for kMatchStart it is the side that moves first, for
// kTurnOver the side that has just finished.
Routine InGameManagerScript::IE_PlayerHandler(bool isMe, int status) {
  // The reporting side finishes its own call first; online the other device gets a second.
  co_await NextFrame{};
  if (Settings::isOnLineMode) co_await WaitForSeconds{1};
  Util::Log("PlayerHandler >  isMe : " + std::string(isMe ? "True" : "False") +
            " , status : " + std::to_string(status));
  Kelv_PlayerScript* you = youPlayer.get();
  Kelv_PlayerScript* opp = oppPlayer.get();
  if (!you || !opp) co_return;
  // Started before the game-over check, so the panels also count down after the last capture; the
  // hand-over doesn't wait for them.
  you->StartCoroutine(you->UpdateCount(0, 0.5f));
  opp->StartCoroutine(opp->UpdateCount(0, 0.5f));
  const bool online = Settings::isOnLineMode;
  if (CheckIsGameOver()) {
    Util::Log("PlayerHandler CheckIsGameOver ");
    if (soundManager) soundManager->PlayAudio(SoundManager::WINNING_SOUND);
    for (Kelv_PlayerScript* side : {you, opp}) online ? side->HideBoxCollider() : side->TurnEnd();
    // Sets isWinner, which the next line and the podium rely on.
    DecideWinner();
    (you->isWinner ? you : opp)->ShowGameOver();
    if (m_PauseButton) m_PauseButton->gameObject()->SetActive(false);
    if (PodiumScreen* podium = podiumScreen.get()) {
      podium->gameObject()->SetActive(true);
      podium->UpdatePodiumRank(you, opp);
    }
    co_return;
  }
  Util::Log("PlayerHandler Set Turn");
  // Also reached when a position is set anew, as in taking a move back, so both sides are quieted
  // before one starts.
  if (status == kMatchStart) {
    for (Kelv_PlayerScript* side : {you, opp}) online ? side->HideBoxCollider() : side->TurnEnd();
    sideToMove = SideOf(isMe);
    RecordTurnStart();
    (isMe ? you : opp)->TurnStart();
  } else if (status == kTurnOver) {
    // The turn passes to the other side: isMe true gives far. It is set before RecordTurnStart,
    // since undo later searches the records by their side to move.
    sideToMove = SideOf(!isMe);
    RecordTurnStart();
    if (isMe) {
      you->TurnEnd();
      opp->TurnStart();
    } else {
      you->TurnStart();
      opp->TurnEnd();
    }
  }
}

// Does nothing once the results are showing, so a repeated call neither replays the sound nor
// ranks the podium again.
void InGameManagerScript::ShowGameOverScreenForOnline() {
  if (ResultsShowing()) return;
  Kelv_PlayerScript* you = youPlayer.get();
  Kelv_PlayerScript* opp = oppPlayer.get();
  if (!you || !opp) return;
  if (soundManager) soundManager->PlayAudio(SoundManager::WINNING_SOUND);
  if (Settings::isOnLineMode)
    for (Kelv_PlayerScript* side : {you, opp}) side->HideBoxCollider();
  DecideWinner();
  if (m_PauseButton) m_PauseButton->gameObject()->SetActive(true);
  if (PodiumScreen* podium = podiumScreen.get()) {
    podium->gameObject()->SetActive(true);
    podium->UpdatePodiumRank(you, opp);
  }
}

void InGameManagerScript::DisconnectChat() {
  if (ChatConnection* chat = ChatConnection::Current.get()) chat->Disconnect();
}

void InGameManagerScript::StopAllTimer() {
  if (oppPlayer) oppPlayer->StopTimer();
  if (youPlayer) youPlayer->StopTimer();
}

}  // namespace tarn
