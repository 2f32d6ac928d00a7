// The small helpers that platform/multiplayer.h declares beside the client interface.
#include "platform/multiplayer.h"

namespace tarn {

const char* NetStateName(NetState state) {
  switch (state) {
    case NetState::Disconnected:
      return "Disconnected";
    case NetState::Connecting:
      return "Connecting";
    case NetState::ConnectedToServer:
      return "ConnectedToServer";
    case NetState::JoiningLobby:
      return "JoiningLobby";
    case NetState::InLobby:
      return "InLobby";
    case NetState::Joining:
      return "Joining";
    case NetState::InRoom:
      return "InRoom";
    case NetState::Disconnecting:
      return "Disconnecting";
  }
  // Reached by a value that no case names, such as a cast integer. Without a default case, a
  // compiler that checks switches can point out an enumerator left unnamed.
  return "Disconnected";
}

// On false, out keeps its old value, so a caller's default survives. A number stored as floating
// point, such as 3.0, is refused, not converted.
bool NetCall::Int(std::size_t index, int& out) const {
  if (!args.is_array() || index >= args.size()) return false;
  const Json& value = args[index];
  if (!value.is_number_integer()) return false;
  // Unsigned values are compared as uint64_t: 18446744073709551615 read as int64_t would turn into
  // -1 and pass the range test.
  if (value.is_number_unsigned()
          ? value.get<uint64_t>() > uint64_t(INT32_MAX)
          : (value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX))
    return false;
  out = value.get<int>();
  return true;
}

bool NetCall::String(std::size_t index, std::string& out) const {
  if (!args.is_array() || index >= args.size() || !args[index].is_string()) return false;
  out = args[index].get<std::string>();
  return true;
}

bool NetCall::Bool(std::size_t index, bool& out) const {
  if (!args.is_array() || index >= args.size() || !args[index].is_boolean()) return false;
  out = args[index].get<bool>();
  return true;
}

}  // namespace tarn
