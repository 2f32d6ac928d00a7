#include "online/hero_script.h"

#include "online/on_line_controller_script.h"
#include "platform/alerts.h"
#include "profile/shown_text.h"
#include "profile/util.h"
#include "shell/constants.h"
#include "shell/settings.h"

namespace tarn {
namespace {

// A property of another device's player as text: strings as they are, numbers in decimal,
// anything else (missing, or of another type) as empty.
std::string PropertyText(const Json& properties, const char* key) {
  const auto it = properties.find(key);
  if (it == properties.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return "";
}

}  // namespace

void HeroScript::Register(int playerNumber, const char* objectName) {
  Settings::isUpdateNetPlayerList = true;
  gameObject()->SetName(objectName);
  // An entry left by an object that no longer exists is taken over.
  auto [entry, added] = Settings::dicNetPlayers.try_emplace(playerNumber, gameObject());
  if (!added && !entry->second) entry->second = gameObject();
}

void HeroScript::OnNetInstantiate(NetView& view) {
  photonView = &view;
  Util::Log("OnPhotonInstantiate : " + ShownText(PropertyText(view.OwnerProperties(), "name")));
  if (Settings::isSetBotAI) {
    strPlayerName = "AI";
    strPlayerId = "AI12345678";
    iAvatarIndex = "1";
    isMine = false;
    if (lbl_Name) lbl_Name->text = strPlayerName;
    Register(kBotPlayerNumber, "OppBotAIPlayer");
    return;
  }
  const Json properties = view.OwnerProperties();
  // The name is only shown; the id names the first mover and a friend, so it stays as sent.
  strPlayerName = ShownText(PropertyText(properties, "name"));
  strPlayerId = PropertyText(properties, "id");
  iAvatarIndex = PropertyText(properties, "avatarIndex");
  if (lbl_Name) lbl_Name->text = strPlayerName;
  isMine = view.IsMine();
  view.OnRpc("PlayerChaalEnd", Callback<const NetCall&>(this, &HeroScript::PlayerChaalEnd));
  view.OnRpc("PlayerTurmEnd", Callback<const NetCall&>(this, &HeroScript::PlayerTurmEnd));
  view.OnRpc("GameOverRPC", Callback<const NetCall&>(this, &HeroScript::GameOverRPC));
  for (const char* call : {"RPC_GameModeUpdate", "HideButtonRPC", "TimeOverAndStartGameRPC"})
    view.OnRpc(call, Callback<const NetCall&>(this, &HeroScript::RoomCall));
  Register(view.ownerActor(), "OnLinePlayer");
}

void HeroScript::OnEnable() {
  MultiplayerService().AddListener(this);
}

void HeroScript::OnDisable() {
  MultiplayerService().RemoveListener(this);
}

void HeroScript::Start() {
  if (m_Avatar_Me) m_Avatar_Me->SetActive(isMine);
  if (isMine) return;
  // The other player's badge faces the other way, as that player sits across the board.
  if (m_BG) {
    const Vector3 s = m_BG->transform.localScale;
    m_BG->transform.localScale = {-s.x, -s.y, 1};
  }
  for (GameObject* o : {spr_Avatar ? spr_Avatar->gameObject() : nullptr,
                        lbl_Name ? lbl_Name->gameObject() : nullptr}) {
    if (!o) continue;
    const Vector3 p = o->transform.localPosition;
    o->transform.localPosition = {-p.x, -p.y, 1};
  }
}

void HeroScript::PlayerChaalEnd(const NetCall& call) {
  Util::Log("RPC : REVICE : PlayerChaalEnd");
  int direction = 0;
  std::string from, to;
  if (!call.Int(0, direction) || !call.String(1, from) || !call.String(2, to)) {
    Util::Log("RPC : PlayerChaalEnd : arguments of the wrong kind");
    return;
  }
  _CallbackPlayerChaalEnd(direction, from, to);
}

void HeroScript::PlayerTurmEnd(const NetCall&) {
  Util::Log("RPC : REVICE : PlayerTurmEnd");
  _CallbackTurmEnd(true);
}

void HeroScript::GameOverRPC(const NetCall&) {
  Util::Log("RPC : REVICE : GameOverRPC");
  _CallbackGameOver(true);
}

void HeroScript::RoomCall(const NetCall& call) {
  Util::Log("RPC : REVICE : " + call.method);
  if (OnLineControllerScript* room = OnLineControllerScript::Instance.get())
    room->ReceiveRoomCall(call);
}

void HeroScript::OnPlayerLeft(const NetPlayer& player) {
  Util::Log("[HeroScript] player left : " + std::to_string(player.actorNumber));
  if (!photonView || player.actorNumber != photonView->ownerActor()) return;
  Util::Log("[HeroScript] Remove Player Called");
  if (Kelv_PlayerScript* side = kelv_PlayerScript.get()) side->RemodeNetPlayer();
}

void HeroScript::OnDisconnected(std::string_view reason) {
  Util::LogError("[HeroScript] disconnected from the service");
  Util::LogError(reason);
  if (Settings::isDisconnet) return;
  // A waiting room that lost its connection in the background goes back to the lobby silently.
  if (OnLineControllerScript* room = OnLineControllerScript::Instance.get();
      room && room->ReturningFromBackground())
    return;
  Settings::isDisconnet = true;
  // This object goes with the connection; the alert's answer must not need it.
  ShowAlert("Disconnected", "Disconnected from Server!", {"Ok"}, [](const std::string& button) {
    if (button != "Ok") return;
    if (MultiplayerService().InRoom()) MultiplayerService().LeaveRoom();
    LoadScene(Constants::OnLineModeScene);
  });
}

void HeroScript::OnApplicationPause(bool paused) {
  Util::Log(paused ? "Application paused" : "Application resume");
}

}  // namespace tarn
