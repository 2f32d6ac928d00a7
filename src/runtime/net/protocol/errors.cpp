/*
 * Gives two texts for an error code: the wire name, looked up in a list built from the enum's JSON
 * mapping, and an English sentence chosen by a switch. Both come back as views of static strings
 * or literals, so they do not depend on the caller's data. A value outside the enum gives an empty
 * name and "unknown error".
 */
#include "runtime/net/protocol/errors.h"

#include <string>
#include <vector>

namespace tarn::net::protocol {

std::string_view CodeName(ErrorCode code) {
  // The wire names, read once from the enum's JSON mapping.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    // Relies on the enum running from 0 to SlowConsumer without gaps, so that names[i] belongs to
    // ErrorCode(i): BadMessage is 2 and names[2] is "badMessage".
    for (int i = 0; i <= int(ErrorCode::SlowConsumer); ++i) {
      const nlohmann::json name = ErrorCode(i);
      // Invalid maps to null, not to a string; its empty entry keeps slot 0 filled, or the later
      // names would shift by one.
      all.push_back(name.is_string() ? name.get<std::string>() : std::string());
    }
    return all;
  }();
  // A negative value turns into a huge index here and fails the bounds test, just like one past
  // the end.
  const auto index = std::size_t(code);
  return index < names.size() ? std::string_view(names[index]) : std::string_view{};
}

std::string_view CodeText(ErrorCode code) {
  // With no default case, a compiler that warns about unhandled enum values can point out a code
  // added without a sentence.
  switch (code) {
    case ErrorCode::Invalid:
      return "unknown error";
    case ErrorCode::BadJson:
      return "the frame is not a JSON object";
    case ErrorCode::BadMessage:
      return "a field is missing, of the wrong type or out of range";
    case ErrorCode::UnknownType:
      return "no such message type";
    case ErrorCode::TooLarge:
      return "the frame is larger than allowed";
    case ErrorCode::RateLimited:
      return "too many messages";
    case ErrorCode::HandshakeTimeout:
      return "no hello in time";
    case ErrorCode::HelloFirst:
      return "the first message must be hello";
    case ErrorCode::RevisionMismatch:
      return "the protocol revision differs";
    case ErrorCode::NotInRoom:
      return "not in a room";
    case ErrorCode::InRoom:
      return "already in a room";
    case ErrorCode::NotHost:
      return "only the host may do this";
    case ErrorCode::BadName:
      return "the room name is not allowed";
    case ErrorCode::NameTaken:
      return "a room of that name exists";
    case ErrorCode::NotFound:
      return "no such room";
    case ErrorCode::Full:
      return "the room is full";
    case ErrorCode::Closed:
      return "the room is closed";
    case ErrorCode::NoMatch:
      return "no open room to join";
    case ErrorCode::BadView:
      return "no such networked object of yours";
    case ErrorCode::BadActor:
      return "no such player in the room";
    case ErrorCode::BadCall:
      return "a match call the rules do not allow now";
    case ErrorCode::BadSecret:
      return "this user id is claimed with another secret";
    case ErrorCode::BadApp:
      return "unknown application id";
    case ErrorCode::BadUser:
      return "the user id is not allowed";
    case ErrorCode::NotSubscribed:
      return "not subscribed to that channel";
    case ErrorCode::Replaced:
      return "the same user connected again elsewhere";
    case ErrorCode::Shutdown:
      return "the server is shutting down";
    case ErrorCode::Busy:
      return "the server is full";
    case ErrorCode::Unavailable:
      return "the other servers cannot be reached now";
    case ErrorCode::SlowConsumer:
      return "the connection could not keep up";
  }
  return "unknown error";
}

}  // namespace tarn::net::protocol
