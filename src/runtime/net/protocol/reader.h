// Reads the fields of one received message without throwing: the first fault is kept and every
// later read is skipped, so a decoder reads straight through and asks Ok() once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarn::net::protocol {

using Json = nlohmann::json;

enum class Need { Required, Optional };

class Reader {
 public:
  Reader(const Json& object, std::string& fault) : object_(object), fault_(fault) {}

  bool Text(const char* key, std::string& out, std::size_t maxBytes, std::size_t minBytes = 1,
            Need need = Need::Required);
  bool Int(const char* key, int64_t& out, int64_t lo, int64_t hi, Need need = Need::Required);
  bool Int(const char* key, int& out, int lo, int hi, Need need = Need::Required);
  bool Flag(const char* key, bool& out, Need need = Need::Required);
  // A list of strings, each 1..maxBytes long.
  bool Texts(const char* key, std::vector<std::string>& out, std::size_t maxItems,
             std::size_t maxBytes);
  // Any JSON value whose compact text is at most maxBytes long.
  bool Payload(const char* key, Json& out, std::size_t maxBytes, Need need = Need::Required);
  // Any JSON value, checked by the caller.
  bool Raw(const char* key, const Json*& out, Need need = Need::Required);

  // Records a fault found by the caller's own check of a field.
  bool Fail(const char* key, const char* what);
  bool Ok() const { return fault_.empty(); }

 private:
  const Json* Find(const char* key, Need need);

  const Json& object_;
  std::string& fault_;
};

}  // namespace tarn::net::protocol
