/*
 * Turns the four messages shared by both paths into tagged JSON objects and reads them back.
 * Writing starts with Tagged, which sets "t", and then adds the fields. Reading leaves "t" alone,
 * passes the fields through a Reader that shares the caller's fault string, and returns the
 * verdict of r.Ok().
 */
#include "runtime/net/protocol/common_messages.h"

#include "runtime/net/protocol/limits.h"

namespace tarn::net::protocol {

Json Tagged(std::string_view type) {
  return Json{{"t", type}};
}

// The enum mapping yields Invalid for a string it does not list, so "foo" ends as "is not a known
// code", and out is then Invalid, not its former value.
bool ReadCode(Reader& r, const char* key, ErrorCode& out) {
  const Json* value = nullptr;
  if (!r.Raw(key, value)) return false;
  if (!value->is_string()) return r.Fail(key, "must be a string");
  out = value->get<ErrorCode>();
  if (out == ErrorCode::Invalid) return r.Fail(key, "is not a known code");
  return true;
}

void to_json(Json& j, const Ping& m) {
  j = Tagged(m.kType);
  j["n"] = m.n;
}
void to_json(Json& j, const Pong& m) {
  j = Tagged(m.kType);
  j["n"] = m.n;
  j["online"] = m.online;
}
void to_json(Json& j, const Error& m) {
  j = Tagged(m.kType);
  j["code"] = m.code;
  j["detail"] = m.detail;
}
void to_json(Json& j, const Bye& m) {
  j = Tagged(m.kType);
  j["code"] = m.code;
}

bool from_json(const Json& j, Ping& m, std::string& fault) {
  Reader r(j, fault);
  r.Int("n", m.n, 0, INT64_MAX);
  return r.Ok();
}
bool from_json(const Json& j, Pong& m, std::string& fault) {
  Reader r(j, fault);
  r.Int("n", m.n, 0, INT64_MAX);
  r.Int("online", m.online, 0, INT32_MAX);
  return r.Ok();
}
bool from_json(const Json& j, Error& m, std::string& fault) {
  Reader r(j, fault);
  ReadCode(r, "code", m.code);
  r.Text("detail", m.detail, kMaxReasonBytes, 0, Need::Optional);
  return r.Ok();
}
bool from_json(const Json& j, Bye& m, std::string& fault) {
  Reader r(j, fault);
  ReadCode(r, "code", m.code);
  return r.Ok();
}

}  // namespace tarn::net::protocol
