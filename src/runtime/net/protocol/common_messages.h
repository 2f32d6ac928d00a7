// Messages that both paths (/game and /chat) carry: keep-alive, errors and the farewell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/net/protocol/errors.h"
#include "runtime/net/protocol/reader.h"

namespace tarn::net::protocol {

// Client -> server keep-alive; the server answers with Pong carrying the same number.
struct Ping {
  static constexpr std::string_view kType = "ping";
  int64_t n = 0;
};

struct Pong {
  static constexpr std::string_view kType = "pong";
  int64_t n = 0;
  int online = 0;  // connections on this path
};

// A refused request; the connection stays open unless a Bye follows.
struct Error {
  static constexpr std::string_view kType = "error";
  ErrorCode code = ErrorCode::Invalid;
  std::string detail;
};

// The server is about to close the connection, and why.
struct Bye {
  static constexpr std::string_view kType = "bye";
  ErrorCode code = ErrorCode::Invalid;
};

void to_json(Json& j, const Ping& m);
void to_json(Json& j, const Pong& m);
void to_json(Json& j, const Error& m);
void to_json(Json& j, const Bye& m);
bool from_json(const Json& j, Ping& m, std::string& fault);
bool from_json(const Json& j, Pong& m, std::string& fault);
bool from_json(const Json& j, Error& m, std::string& fault);
bool from_json(const Json& j, Bye& m, std::string& fault);

// Starts an encoded message: {"t": type}.
Json Tagged(std::string_view type);
// Reads a code field; an unknown code is a fault.
bool ReadCode(Reader& r, const char* key, ErrorCode& out);

}  // namespace tarn::net::protocol
