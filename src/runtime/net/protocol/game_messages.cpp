/*
 * Converts the /game messages to JSON and back, checking ranges, sizes and value types on the way
 * in. Each to_json starts from Tagged and adds the fields; the matching from_json runs them
 * through a Reader and reports a bad one in the shared fault string. Helpers for actors, views,
 * properties, arguments and lists keep one rule for a field wherever it occurs. The checks look at
 * a message by itself: whether an actor is in the room or a view belongs to the sender is not
 * decided here.
 */
#include "runtime/net/protocol/game_messages.h"

#include <cctype>
#include <cstdint>

namespace tarn::net::protocol {
namespace {

// The limit counts bytes, not characters, so non-ASCII text reaches it sooner. The type test must
// come first: get_ref throws on a value that is not a string.
bool IsShortString(const Json& value, std::size_t maxBytes) {
  return value.is_string() && value.get_ref<const std::string&>().size() <= maxBytes;
}

// Real actors are numbered from 1, so 0 is refused here; a field where "nobody" is a legal answer
// goes through ReadHost.
bool ReadActor(Reader& r, const char* key, int& out) {
  return r.Int(key, out, 1, kMaxActor);
}

// Actor 0 means "nobody" (a room whose host left it empty, never sent in a live room).
bool ReadHost(Reader& r, const char* key, int& out) {
  return r.Int(key, out, 0, kMaxActor);
}

bool ReadView(Reader& r, const char* key, int& out) {
  return r.Int(key, out, kMinView, kMaxView);
}

// The comma expression in the first line stores the fault and then returns false, so a non-object
// is refused before its fields are looked at.
bool ReadPlayer(const Json& j, PlayerInfo& p, std::string& fault) {
  if (!j.is_object()) return (fault = "player must be an object"), false;
  Reader r(j, fault);
  ReadActor(r, "actor", p.actor);
  ReadProps(r, "props", p.props);
  return r.Ok();
}

bool ReadObject(const Json& j, ObjectInfo& o, std::string& fault) {
  if (!j.is_object()) return (fault = "object must be an object"), false;
  Reader r(j, fault);
  ReadView(r, "view", o.view);
  ReadActor(r, "owner", o.owner);
  r.Text("template", o.templateName, kMaxTemplateBytes);
  return r.Ok();
}

// No field is marked optional here, unlike in CreateRoom: the server describes a room in full.
bool ReadRoomState(const Json& j, RoomState& s, std::string& fault) {
  if (!j.is_object()) return (fault = "room must be an object"), false;
  Reader r(j, fault);
  r.Text("name", s.name, kMaxRoomNameBytes);
  r.Flag("visible", s.visible);
  r.Flag("open", s.open);
  r.Int("maxPlayers", s.maxPlayers, 1, kMaxRoomPlayers);
  return r.Ok();
}

// Reads an array by handing each element to the given reader, which puts its own text into fault.
// It stops at the first bad element, and out then holds the elements before it, so the list is
// usable only when the result is true.
template <class T>
bool ReadList(Reader& r, const char* key, std::size_t maxItems,
              bool (*read)(const Json&, T&, std::string&), std::vector<T>& out,
              std::string& fault) {
  const Json* list = nullptr;
  if (!r.Raw(key, list)) return false;
  // The length is tested before an element is read, so an oversized list costs no conversion, and
  // out is still untouched when it is refused.
  if (!list->is_array() || list->size() > maxItems) return r.Fail(key, "must be a short list");
  out.clear();
  for (const Json& item : *list) {
    // A fresh value for each element, so nothing read for one carries over into the next.
    T value;
    if (!read(item, value, fault)) return false;
    out.push_back(std::move(value));
  }
  return true;
}

}  // namespace

// Accepts integers from -2147483648 to 2147483647. A number written with a fraction, such as 3.0,
// is stored as floating point and refused.
bool IsInt32(const Json& value) {
  if (!value.is_number_integer()) return false;
  // The parser stores non-negative integers as unsigned 64-bit. They are compared as such, because
  // converting first would turn 18446744073709551615 into -1 and let it through.
  if (value.is_number_unsigned()) return value.get<uint64_t>() <= uint64_t(INT32_MAX);
  const int64_t number = value.get<int64_t>();
  return number >= INT32_MIN && number <= INT32_MAX;
}

// The three nested types carry no "t", since they travel inside a message that has its own.
void to_json(Json& j, const PlayerInfo& p) {
  j = Json{{"actor", p.actor}, {"props", p.props}};
}
void to_json(Json& j, const ObjectInfo& o) {
  j = Json{{"view", o.view}, {"owner", o.owner}, {"template", o.templateName}};
}
void to_json(Json& j, const RoomState& s) {
  j = Json{
      {"name", s.name}, {"visible", s.visible}, {"open", s.open}, {"maxPlayers", s.maxPlayers}};
}

// Checks the whole object before copying it, so out keeps its old value on failure. An empty
// object passes.
bool ReadProps(Reader& r, const char* key, Json& out) {
  const Json* value = nullptr;
  if (!r.Raw(key, value)) return false;
  if (!value->is_object() || value->size() > kMaxProps)
    return r.Fail(key, "must be a small object");
  for (const auto& [name, item] : value->items()) {
    if (name.empty() || name.size() > kMaxPropKeyBytes) return r.Fail(key, "has a bad key");
    // Null, fractions, lists and nested objects all fail these three tests; call arguments are
    // looser and allow null and any number.
    if (!IsShortString(item, kMaxPropStringBytes) && !IsInt32(item) && !item.is_boolean())
      return r.Fail(key, "has a bad value");
  }
  out = *value;
  return true;
}

// Takes a flat list: a nested list or object is refused, which keeps the depth at one level. As in
// ReadProps, out is written only after every item has passed.
bool ReadArgs(Reader& r, const char* key, Json& out) {
  const Json* value = nullptr;
  if (!r.Raw(key, value)) return false;
  if (!value->is_array() || value->size() > kMaxArgs) return r.Fail(key, "must be a short list");
  for (const Json& item : *value) {
    if (!item.is_null() && !item.is_boolean() && !item.is_number() &&
        !IsShortString(item, kMaxArgStringBytes))
      return r.Fail(key, "holds a bad value");
  }
  out = *value;
  return true;
}

// ---- client -> server

void to_json(Json& j, const GameHello& m) {
  j = Tagged(m.kType);
  j["appVersion"] = m.appVersion;
  j["revision"] = m.revision;
}
// Any revision from 1 up decodes, so a hello from a different revision is still readable and can
// be answered as such.
bool from_json(const Json& j, GameHello& m, std::string& fault) {
  Reader r(j, fault);
  r.Text("appVersion", m.appVersion, kMaxVersionBytes);
  r.Int("revision", m.revision, 1, INT32_MAX);
  return r.Ok();
}

void to_json(Json& j, const JoinLobby& m) {
  j = Tagged(m.kType);
}
// There are no fields to read, so this cannot fail, and extra keys in the frame are ignored.
bool from_json(const Json&, JoinLobby&, std::string&) {
  return true;
}

void to_json(Json& j, const SetProps& m) {
  j = Tagged(m.kType);
  j["props"] = m.props;
}
bool from_json(const Json& j, SetProps& m, std::string& fault) {
  Reader r(j, fault);
  ReadProps(r, "props", m.props);
  return r.Ok();
}

void to_json(Json& j, const JoinRandom& m) {
  j = Tagged(m.kType);
}
bool from_json(const Json&, JoinRandom&, std::string&) {
  return true;
}

void to_json(Json& j, const CreateRoom& m) {
  j = Tagged(m.kType);
  j["name"] = m.name;
  j["visible"] = m.visible;
  j["open"] = m.open;
  j["maxPlayers"] = m.maxPlayers;
}
// Only the name has to be sent; the other three are optional and have defaults in the struct.
bool from_json(const Json& j, CreateRoom& m, std::string& fault) {
  Reader r(j, fault);
  r.Text("name", m.name, kMaxRoomNameBytes);
  r.Flag("visible", m.visible, Need::Optional);
  r.Flag("open", m.open, Need::Optional);
  r.Int("maxPlayers", m.maxPlayers, 1, kMaxRoomPlayers, Need::Optional);
  return r.Ok();
}

void to_json(Json& j, const JoinRoom& m) {
  j = Tagged(m.kType);
  j["name"] = m.name;
}
bool from_json(const Json& j, JoinRoom& m, std::string& fault) {
  Reader r(j, fault);
  r.Text("name", m.name, kMaxRoomNameBytes);
  return r.Ok();
}

void to_json(Json& j, const LeaveRoom& m) {
  j = Tagged(m.kType);
}
bool from_json(const Json&, LeaveRoom&, std::string&) {
  return true;
}

// An unset flag is left out of the frame instead of being sent as false: with only open set to
// false, the frame has "open" and no "visible".
void to_json(Json& j, const SetRoom& m) {
  j = Tagged(m.kType);
  if (m.visible) j["visible"] = *m.visible;
  if (m.open) j["open"] = *m.open;
}
bool from_json(const Json& j, SetRoom& m, std::string& fault) {
  Reader r(j, fault);
  bool flag = false;
  // The contains test tells an absent flag, which leaves the optional empty, from a present one of
  // the wrong type, which is a fault. The shared local is copied only after a successful read.
  if (j.contains("visible") && r.Flag("visible", flag)) m.visible = flag;
  if (j.contains("open") && r.Flag("open", flag)) m.open = flag;
  return r.Ok();
}

void to_json(Json& j, const SetHost& m) {
  j = Tagged(m.kType);
  j["actor"] = m.actor;
}
bool from_json(const Json& j, SetHost& m, std::string& fault) {
  Reader r(j, fault);
  ReadActor(r, "actor", m.actor);
  return r.Ok();
}

void to_json(Json& j, const Instantiate& m) {
  j = Tagged(m.kType);
  j["view"] = m.view;
  j["template"] = m.templateName;
}
// The frame does not say which actor sent it, so only the overall view range can be checked at
// this point.
bool from_json(const Json& j, Instantiate& m, std::string& fault) {
  Reader r(j, fault);
  ReadView(r, "view", m.view);
  r.Text("template", m.templateName, kMaxTemplateBytes);
  return r.Ok();
}

void to_json(Json& j, const Rpc& m) {
  j = Tagged(m.kType);
  j["view"] = m.view;
  j["method"] = m.method;
  j["args"] = m.args;
}
// There is no sender field here; a "sender" key put in by the client is ignored, and RpcCall
// carries the server's own.
bool from_json(const Json& j, Rpc& m, std::string& fault) {
  Reader r(j, fault);
  ReadView(r, "view", m.view);
  r.Text("method", m.method, kMaxMethodBytes);
  ReadArgs(r, "args", m.args);
  return r.Ok();
}

// ---- server -> client

void to_json(Json& j, const GameWelcome& m) {
  j = Tagged(m.kType);
  j["online"] = m.online;
}
bool from_json(const Json& j, GameWelcome& m, std::string& fault) {
  Reader r(j, fault);
  r.Int("online", m.online, 0, INT32_MAX);
  return r.Ok();
}

void to_json(Json& j, const LobbyJoined& m) {
  j = Tagged(m.kType);
  j["online"] = m.online;
}
bool from_json(const Json& j, LobbyJoined& m, std::string& fault) {
  Reader r(j, fault);
  r.Int("online", m.online, 0, INT32_MAX);
  return r.Ok();
}

void to_json(Json& j, const Joined& m) {
  j = Tagged(m.kType);
  j["room"] = m.room;
  j["created"] = m.created;
  j["actor"] = m.actor;
  j["host"] = m.host;
  j["players"] = m.players;
  j["objects"] = m.objects;
}
bool from_json(const Json& j, Joined& m, std::string& fault) {
  Reader r(j, fault);
  const Json* room = nullptr;
  // ReadRoomState has already described the problem in fault, so this returns at once. A missing
  // "room" takes the other way, through r.Ok() at the end.
  if (r.Raw("room", room) && !ReadRoomState(*room, m.room, fault)) return false;
  r.Flag("created", m.created);
  ReadActor(r, "actor", m.actor);
  // Read as an actor, not through ReadHost: the room holds at least the joining player, so a host
  // of 0 is refused.
  ReadActor(r, "host", m.host);
  ReadList(r, "players", kMaxRoomPlayers, ReadPlayer, m.players, fault);
  // The bound allows kViewsPerActor - 1 objects for each of kMaxRoomPlayers players.
  ReadList(r, "objects", kMaxRoomPlayers * (kViewsPerActor - 1), ReadObject, m.objects, fault);
  return r.Ok();
}

void to_json(Json& j, const JoinFailed& m) {
  j = Tagged(m.kType);
  j["op"] = m.op;
  j["code"] = m.code;
}
bool from_json(const Json& j, JoinFailed& m, std::string& fault) {
  Reader r(j, fault);
  const Json* op = nullptr;
  if (r.Raw("op", op)) {
    // A string that is not listed also maps to Invalid, so both a wrong type and an unknown name
    // end in the one fault below.
    m.op = op->is_string() ? op->get<JoinOp>() : JoinOp::Invalid;
    if (m.op == JoinOp::Invalid) r.Fail("op", "is not a known operation");
  }
  ReadCode(r, "code", m.code);
  return r.Ok();
}

void to_json(Json& j, const LeftRoom& m) {
  j = Tagged(m.kType);
}
bool from_json(const Json&, LeftRoom&, std::string&) {
  return true;
}

void to_json(Json& j, const PlayerEntered& m) {
  j = Tagged(m.kType);
  j["player"] = m.player;
}
bool from_json(const Json& j, PlayerEntered& m, std::string& fault) {
  Reader r(j, fault);
  const Json* player = nullptr;
  if (r.Raw("player", player)) ReadPlayer(*player, m.player, fault);
  return r.Ok();
}

void to_json(Json& j, const PlayerLeft& m) {
  j = Tagged(m.kType);
  j["actor"] = m.actor;
  j["host"] = m.host;
}
// The leaver must be a real actor, but host may be 0, unlike in Joined.
bool from_json(const Json& j, PlayerLeft& m, std::string& fault) {
  Reader r(j, fault);
  ReadActor(r, "actor", m.actor);
  ReadHost(r, "host", m.host);
  return r.Ok();
}

void to_json(Json& j, const HostChanged& m) {
  j = Tagged(m.kType);
  j["actor"] = m.actor;
}
bool from_json(const Json& j, HostChanged& m, std::string& fault) {
  Reader r(j, fault);
  ReadActor(r, "actor", m.actor);
  return r.Ok();
}

void to_json(Json& j, const PropsChanged& m) {
  j = Tagged(m.kType);
  j["actor"] = m.actor;
  j["props"] = m.props;
}
bool from_json(const Json& j, PropsChanged& m, std::string& fault) {
  Reader r(j, fault);
  ReadActor(r, "actor", m.actor);
  ReadProps(r, "props", m.props);
  return r.Ok();
}

void to_json(Json& j, const RoomChanged& m) {
  j = Tagged(m.kType);
  j["visible"] = m.visible;
  j["open"] = m.open;
}
// Both flags are required, unlike in SetRoom: this message carries the resulting state, not a
// partial change.
bool from_json(const Json& j, RoomChanged& m, std::string& fault) {
  Reader r(j, fault);
  r.Flag("visible", m.visible);
  r.Flag("open", m.open);
  return r.Ok();
}

void to_json(Json& j, const ObjectCreated& m) {
  j = Tagged(m.kType);
  j["object"] = m.object;
}
bool from_json(const Json& j, ObjectCreated& m, std::string& fault) {
  Reader r(j, fault);
  const Json* object = nullptr;
  if (r.Raw("object", object)) ReadObject(*object, m.object, fault);
  return r.Ok();
}

// Encode(const RpcCall&) in codec.h is declared to produce the same bytes without this function,
// so a field changed here has to change there too.
void to_json(Json& j, const RpcCall& m) {
  j = Tagged(m.kType);
  j["view"] = m.view;
  j["method"] = m.method;
  j["sender"] = m.sender;
  j["args"] = m.args;
}
bool from_json(const Json& j, RpcCall& m, std::string& fault) {
  Reader r(j, fault);
  ReadView(r, "view", m.view);
  r.Text("method", m.method, kMaxMethodBytes);
  ReadActor(r, "sender", m.sender);
  ReadArgs(r, "args", m.args);
  return r.Ok();
}

bool IsNodeUrl(std::string_view url) {
  constexpr std::string_view kScheme = "ws://";
  if (url.size() <= kScheme.size() || url.size() > kMaxNodeUrlBytes ||
      url.substr(0, kScheme.size()) != kScheme)
    return false;
  // The cast to unsigned char is needed because isalnum is undefined for negative values, which
  // bytes above 127 can be in a plain char.
  for (const char c : url.substr(kScheme.size()))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' &&
        c != '[' && c != ']' && c != '/' && c != '_')
      return false;
  return true;
}

void to_json(Json& j, const Redirect& m) {
  j = Tagged(m.kType);
  j["url"] = m.url;
  j["name"] = m.name;
}
bool from_json(const Json& j, Redirect& m, std::string& fault) {
  Reader r(j, fault);
  // IsNodeUrl runs only on a url that was read successfully, so a missing or overlong one keeps
  // the Reader's own fault.
  if (r.Text("url", m.url, kMaxNodeUrlBytes) && !IsNodeUrl(m.url))
    r.Fail("url", "is not a ws:// address");
  r.Text("name", m.name, kMaxRoomNameBytes);
  return r.Ok();
}

}  // namespace tarn::net::protocol
