// The waiting room's countdown, the computer fallback, the start messages and the binding of the
// players' objects to the sides of the board.
#include "board/kelv_player_script.h"
#include "online/hero_script.h"
#include "online/on_line_controller_script.h"
#include "profile/player_profile.h"
#include "profile/util.h"
#include "shell/constants.h"
#include "shell/settings.h"
#include "shell/shown.h"

namespace tarn {

// Runs the waiting room from its ticking countdown to the start of a match. A tick may close the
// room, move a lone player to a match against the computer or, once time is up, send the start
// message, which the go button sends too. Incoming messages pass through one dispatcher that
// accepts the host's calls alone, and the start handler checks the room again before handing over.
// One-shot flags keep the hide call, the computer fallback and the start from being repeated by
// later ticks or messages.
void OnLineControllerScript::HideGoAndBack() {
  Show(m_GoButton, false);
  Show(m_BackButton, false);
}

// The upper bound is excluded, so names run from 10000 to 99998, each five digits long; two draws
// can give the same name.
std::string OnLineControllerScript::RandomRoomName() {
  return std::to_string(Random::Range(OnlineSettings::RoomNameMin, OnlineSettings::RoomNameEnd));
}

std::string OnLineControllerScript::ChooseFirstMover() {
  // By player id: two players may well share a display name.
  std::vector<std::string> ids;
  for (const auto& [number, object] : Settings::dicNetPlayers)
    if (auto* hero = object ? object->GetComponent<HeroScript>() : nullptr)
      ids.push_back(hero->strPlayerId);
  if (ids.empty()) return "";
  return Util::Shuffle(ids).front();
}

// Returns at once on a device that is not the host, so callers need no check of their own, and
// repeated calls from the timer set the same two values again.
void OnLineControllerScript::CloseRoom() {
  Multiplayer& service = MultiplayerService();
  if (!service.IsHost()) return;
  service.SetRoomVisible(false);
  service.SetRoomOpen(false);
}

// The first mover is drawn once here and travels in the message, so that devices do not each
// shuffle and disagree. Without an own view nothing is sent.
void OnLineControllerScript::SendStart() {
  if (NetView* view = OwnView())
    view->RPC("TimeOverAndStartGameRPC", NetTarget::All,
              {ChooseFirstMover(), PlayerProfile::iModeType});
}

void OnLineControllerScript::UpdateTimer() {
  // Drops a tick still pending, so a direct call cannot leave two chains running and double the
  // speed of the countdown.
  CancelInvoke("UpdateTimer");
  // The cast cuts toward zero: 12.8 shows 12, and a last value slightly below zero still shows 0.
  if (lbl_Timer) lbl_Timer->text = std::to_string(static_cast<int>(fWaitingTime));
  const int registered = RegisteredPlayers();
  if (fWaitingTime <= 10 && registered >= 2 && !isSendHideButtonRPC) {
    isSendHideButtonRPC = true;
    CloseRoom();
    HideGoAndBack();
    if (NetView* view = OwnView()) view->RPC("HideButtonRPC", NetTarget::All);
  } else if (fWaitingTime < 3) {
    CloseRoom();
  }
  if (fWaitingTime > 0)
    Invoke("UpdateTimer", fTimerDecBy, [this] { UpdateTimer(); });
  else
    SendStart();
  // The tests above used the time before this step, the fallback below uses the time after it.
  fWaitingTime -= fTimerDecBy;
  const std::optional<RoomInfo> room = MultiplayerService().CurrentRoom();
  // Both counts must show nobody else: a player who is in the room but whose object is not
  // registered yet already holds back the computer.
  const bool alone = registered <= 1 && (!room || room->playerCount <= 1);
  if (fWaitingTime <= 30 && alone && !isSendHideButtonRPC && fWaitingTime <= 13 && isBotInit) {
    isBotInit = false;
    Settings::isSetBotAI = true;
    // Nobody may join while this device leaves for a match against the computer: a player who
    // came now would wait for a host who never starts.
    CloseRoom();
    AddBotAI();
  }
}

void OnLineControllerScript::AddBotAI() {
  if (GameObject* bot = NetInstantiate(OnlineSettings::PlayerTemplate, gameObject()))
    bot->transform.localScale = {1, 1, 1};
  // The two seconds are scaled game time, and the call is lost if this object is deactivated
  // before they pass.
  Invoke("ForceToPlayWithBot", 2, [this] { ForceToPlayWithBot(); });
}

void OnLineControllerScript::ForceToPlayWithBot() {
  CancelInvoke("ForceToPlayWithBot");
  // The mode flags are set before the load because StartCoroutine runs the routine at once up to
  // its first wait.
  Settings::isTigerGoatMode = false;
  Settings::isOnLineMode = false;
  Settings::get().IsAiMode = true;
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::LudoInGame)));
}

void OnLineControllerScript::GoButtonTap(GameObject*) {
  PlayTap();
  CancelInvoke("UpdateTimer");
  if (RegisteredPlayers() < 2) return;
  CloseRoom();
  HideGoAndBack();
  SendStart();
}

void OnLineControllerScript::ReceiveRoomCall(const NetCall& call) {
  // Only the host arranges the room.
  if (call.senderActor != MultiplayerService().HostActor()) {
    Util::Log("RPC : " + call.method + " : not from the host, ignored");
    return;
  }
  if (call.method == "HideButtonRPC") return HideButtonRPC();
  int iMode = 0;
  if (call.method == "RPC_GameModeUpdate") {
    if (call.Int(0, iMode)) return RPC_GameModeUpdate(iMode);
  } else if (call.method == "TimeOverAndStartGameRPC") {
    std::string whoCanStartGame;
    if (call.String(0, whoCanStartGame) && call.Int(1, iMode))
      return TimeOverAndStartGameRPC(whoCanStartGame, iMode);
  }
  Util::Log("RPC : " + call.method + " : arguments of the wrong kind");
}

void OnLineControllerScript::RPC_GameModeUpdate(int iMode) {
  if (iMode < 0 || iMode > 2) {
    Util::Log("RPC_GameModeUpdate : no such layout " + std::to_string(iMode));
    return;
  }
  SelectLayout(iMode, false);
}

void OnLineControllerScript::HideButtonRPC() {
  // Setting the flag here also stops this device's own timer from sending another hide call or
  // falling back to the computer.
  isSendHideButtonRPC = true;
  HideGoAndBack();
}

void OnLineControllerScript::TimeOverAndStartGameRPC(const std::string& whoCanStartGame,
                                                     int iMode) {
  if (isSendGameStartRPC) return;
  if (iMode < 0 || iMode > 2) {
    Util::Log("TimeOverAndStartGameRPC : no such layout " + std::to_string(iMode));
    return;
  }
  // Set before the room check, so a start that ends in the time-out screen also blocks later start
  // messages; a rejected layout leaves it unset.
  isSendGameStartRPC = true;
  Multiplayer& service = MultiplayerService();
  const std::optional<RoomInfo> room = service.CurrentRoom();
  if (!service.InRoom() || !room || room->playerCount < 2 || RegisteredPlayers() < 2) {
    Show(m_TimeOutScreen, true);
    Show(m_BackButton, false);
    return;
  }
  service.SetBackgroundTimeout(OnlineSettings::MatchKeepAlive);
  _Callback(whoCanStartGame, iMode);
  CloseRoom();
  // The count comes from the copy taken before the handover, the same one that passed the check
  // for two players.
  Settings::MaxOnLinePlayers = room->playerCount;
}

void OnLineControllerScript::BindNetPlayers(Kelv_PlayerScript& you, Kelv_PlayerScript& opp) {
  for (const auto& [number, object] : Settings::dicNetPlayers) {
    auto* hero = object ? object->GetComponent<HeroScript>() : nullptr;
    if (!hero) continue;
    if (hero->m_Container) hero->m_Container->SetActive(false);
    Kelv_PlayerScript& side = hero->isMine ? you : opp;
    object->SetParent(side.gameObject());
    if (side.lbl_Name) side.lbl_Name->text = hero->strPlayerName;
    Kelv_PlayerScript* target = &side;
    // The side is also the callback's receiver, so a move arriving after that side is destroyed
    // does nothing.
    hero->_CallbackPlayerChaalEnd = Callback<int, std::string, std::string>(
        target, [target](int direction, std::string from, std::string to) {
          target->RPCHandale_PlayerChaalEnd(direction, from, to);
        });
    hero->_CallbackTurmEnd = Callback<bool>(target, &Kelv_PlayerScript::RPCHandale_PlayerTurmEnd);
    hero->_CallbackGameOver = Callback<bool>(target, &Kelv_PlayerScript::RPCHandale_GameOver);
    side._NetView = hero->photonView;
    hero->kelv_PlayerScript = target;
    // The first mover is named by player id.
    side.playerId = hero->strPlayerId;
    if (!hero->isMine) opp.CheckAndShowAddFriendButton(hero->strPlayerId);
  }
}

}  // namespace tarn
