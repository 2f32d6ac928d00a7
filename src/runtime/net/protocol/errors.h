// Error codes of the wire protocol: carried as strings in "error", "joinFailed" and "bye".
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace tarn::net::protocol {

// Numbers the reasons for refusing a request or closing a connection; in JSON they travel under
// the names in the table below, so the numbers themselves are not sent. The values must run from 0
// without gaps, because CodeName uses them as indexes. A new code goes before SlowConsumer and
// needs a row in the table and a sentence in CodeText; without the row it would be written as
// null.
enum class ErrorCode {
  Invalid,  // an unknown code read from the wire
  BadJson,
  BadMessage,
  UnknownType,
  TooLarge,
  RateLimited,
  HandshakeTimeout,
  HelloFirst,
  RevisionMismatch,
  NotInRoom,
  InRoom,
  NotHost,
  BadName,
  NameTaken,
  NotFound,
  Full,
  Closed,
  NoMatch,
  BadView,
  BadActor,
  BadCall,
  BadSecret,
  BadApp,
  BadUser,
  NotSubscribed,
  Replaced,
  Shutdown,
  Busy,
  Unavailable,   // the cluster's shared directory is out of reach
  SlowConsumer,  // the last one: CodeName relies on it
};

// The macro generates to_json and from_json for the enum; both search the rows from the top and
// fall back to the first one. Invalid must therefore stay first: "badJson" reads as BadJson, while
// "foo" or a number reads as Invalid instead of throwing. Invalid itself is written as null, which
// ReadCode refuses. Changing a string here changes both the wire format and what CodeName returns.
NLOHMANN_JSON_SERIALIZE_ENUM(ErrorCode, {
                                            {ErrorCode::Invalid, nullptr},
                                            {ErrorCode::BadJson, "badJson"},
                                            {ErrorCode::BadMessage, "badMessage"},
                                            {ErrorCode::UnknownType, "unknownType"},
                                            {ErrorCode::TooLarge, "tooLarge"},
                                            {ErrorCode::RateLimited, "rateLimited"},
                                            {ErrorCode::HandshakeTimeout, "handshakeTimeout"},
                                            {ErrorCode::HelloFirst, "helloFirst"},
                                            {ErrorCode::RevisionMismatch, "revisionMismatch"},
                                            {ErrorCode::NotInRoom, "notInRoom"},
                                            {ErrorCode::InRoom, "inRoom"},
                                            {ErrorCode::NotHost, "notHost"},
                                            {ErrorCode::BadName, "badName"},
                                            {ErrorCode::NameTaken, "nameTaken"},
                                            {ErrorCode::NotFound, "notFound"},
                                            {ErrorCode::Full, "full"},
                                            {ErrorCode::Closed, "closed"},
                                            {ErrorCode::NoMatch, "noMatch"},
                                            {ErrorCode::BadView, "badView"},
                                            {ErrorCode::BadActor, "badActor"},
                                            {ErrorCode::BadCall, "badCall"},
                                            {ErrorCode::BadSecret, "badSecret"},
                                            {ErrorCode::BadApp, "badApp"},
                                            {ErrorCode::BadUser, "badUser"},
                                            {ErrorCode::NotSubscribed, "notSubscribed"},
                                            {ErrorCode::Replaced, "replaced"},
                                            {ErrorCode::Shutdown, "shutdown"},
                                            {ErrorCode::Busy, "busy"},
                                            {ErrorCode::Unavailable, "unavailable"},
                                            {ErrorCode::SlowConsumer, "slowConsumer"},
                                        })

// The wire name of a code ("badJson"), or "" for Invalid.
std::string_view CodeName(ErrorCode code);
// A short English sentence for logs and for the client's failure callbacks.
std::string_view CodeText(ErrorCode code);

}  // namespace tarn::net::protocol
