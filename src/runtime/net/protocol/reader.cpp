/*
 * Copies each field of a parsed message into the caller's variable once its type and limits have
 * passed. Every read goes through Find(), which yields nothing after a fault, and the caller's
 * fault string is the shared state: empty means good. A read returns false exactly when a fault
 * stands, so an absent optional field returns true and leaves the caller's default in place,
 * except that Raw() sets its pointer to null.
 */
#include "runtime/net/protocol/reader.h"

namespace tarn::net::protocol {

const Json* Reader::Find(const char* key, Need need) {
  if (!Ok()) return nullptr;
  auto it = object_.find(key);
  if (it == object_.end()) {
    if (need == Need::Required) Fail(key, "is missing");
    return nullptr;
  }
  return &*it;
}

bool Reader::Fail(const char* key, const char* what) {
  if (Ok()) fault_ = std::string(key) + " " + what;
  return false;
}

bool Reader::Text(const char* key, std::string& out, std::size_t maxBytes, std::size_t minBytes,
                  Need need) {
  const Json* value = Find(key, need);
  if (!value) return Ok();
  if (!value->is_string()) return Fail(key, "must be a string");
  const auto& text = value->get_ref<const std::string&>();
  if (text.size() < minBytes || text.size() > maxBytes) return Fail(key, "has a bad length");
  out = text;
  return true;
}

bool Reader::Int(const char* key, int64_t& out, int64_t lo, int64_t hi, Need need) {
  const Json* value = Find(key, need);
  if (!value) return Ok();
  int64_t number = 0;
  // True for signed and unsigned values alike. 5.0 is a float to the parser, so it is refused.
  if (value->is_number_integer()) {
    number = value->get<int64_t>();
    // An unsigned value above the signed range reads as negative; refuse it explicitly.
    if (value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(INT64_MAX))
      return Fail(key, "is out of range");
  } else {
    return Fail(key, "must be an integer");
  }
  if (number < lo || number > hi) return Fail(key, "is out of range");
  out = number;
  return true;
}

bool Reader::Int(const char* key, int& out, int lo, int hi, Need need) {
  // Seeded with the current value, so that an absent optional field writes the same number back.
  int64_t wide = out;
  if (!Int(key, wide, lo, hi, need)) return false;
  out = int(wide);
  return true;
}

bool Reader::Flag(const char* key, bool& out, Need need) {
  const Json* value = Find(key, need);
  if (!value) return Ok();
  if (!value->is_boolean()) return Fail(key, "must be true or false");
  out = value->get<bool>();
  return true;
}

bool Reader::Texts(const char* key, std::vector<std::string>& out, std::size_t maxItems,
                   std::size_t maxBytes) {
  const Json* value = Find(key, Need::Required);
  if (!value) return false;
  if (!value->is_array() || value->size() > maxItems) return Fail(key, "must be a short list");
  // Filled aside, so that a bad item leaves out as it was.
  std::vector<std::string> items;
  items.reserve(value->size());
  for (const Json& item : *value) {
    if (!item.is_string()) return Fail(key, "must hold strings");
    const auto& text = item.get_ref<const std::string&>();
    if (text.empty() || text.size() > maxBytes) return Fail(key, "holds a bad length");
    items.push_back(text);
  }
  out = std::move(items);
  return true;
}

bool Reader::Payload(const char* key, Json& out, std::size_t maxBytes, Need need) {
  const Json* value = Find(key, need);
  if (!value) return Ok();
  // Measures the value written compactly, not as received: { "a" : 1 } counts as the 7 bytes of
  // {"a":1}.
  if (value->dump().size() > maxBytes) return Fail(key, "is too large");
  out = *value;
  return true;
}

bool Reader::Raw(const char* key, const Json*& out, Need need) {
  // Points into the message itself, so it is good only while that message lives unchanged.
  out = Find(key, need);
  return Ok();
}

}  // namespace tarn::net::protocol
