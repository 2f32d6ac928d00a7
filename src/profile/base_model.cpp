/*
 * Reads typed values out of one JSON object, turning what a member holds into the requested type
 * or a default. The typed reads go through operator[], which yields a shared null when the key or
 * the whole record is absent, so they only have to test the value's type. Whole numbers share
 * ParseInteger, whose nullopt becomes 0 in GetInt and GetLong. UpdateDoc keeps the record either
 * an object or null, and Set writes only in the first case.
 */
#include "profile/base_model.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace tarn {
namespace {

// A static object, because operator[] returns a reference that must outlive the call.
const Json& Null() {
  static const Json null;
  return null;
}

std::string_view Trimmed(std::string_view text) {
  // isspace is undefined for negative values, so a char above 127 has to pass through unsigned
  // char first.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// A whole integer: surrounding blanks and a sign are accepted, anything else is not a number.
template <class T>
std::optional<T> ParseInteger(const Json& value) {
  if (value.is_number_integer()) {
    // Unsigned values are compared as uint64_t, since one above INT64_MAX would turn negative if
    // read as int64_t. For int32_t, 3000000000 fails here and GetInt gives 0.
    if (value.is_number_unsigned()) {
      const uint64_t number = value.get<uint64_t>();
      if (number <= static_cast<uint64_t>(std::numeric_limits<T>::max()))
        return static_cast<T>(number);
      return std::nullopt;
    }
    const int64_t number = value.get<int64_t>();
    if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max())
      return std::nullopt;
    return static_cast<T>(number);
  }
  if (value.is_number_float()) {
    // 3.0 is written "3" as text, so it reads as 3; 3.5 does not.
    const double number = value.get<double>();
    // The upper bound is the negated minimum, 2^63 for int64_t, and is exclusive: the maximum
    // itself has no exact double and would round up to 2^63. NaN fails the trunc comparison and
    // infinities fail the bounds, so the cast below stays defined.
    if (std::trunc(number) != number ||
        number < static_cast<double>(std::numeric_limits<T>::min()) ||
        number >= -static_cast<double>(std::numeric_limits<T>::min()))
      return std::nullopt;
    return static_cast<T>(number);
  }
  if (!value.is_string()) return std::nullopt;
  std::string_view text = Trimmed(value.get_ref<const std::string&>());
  // from_chars accepts a minus but no plus, so "+7" needs its sign removed.
  if (text.starts_with('+')) text.remove_prefix(1);
  T number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops at the first character it cannot use: "12abc" parses as 12 but ends early,
  // and is refused.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

}  // namespace

const Json& BaseModel::operator[](std::string_view key) const {
  if (!_Record.is_object()) return Null();
  auto it = _Record.find(key);
  return it == _Record.end() ? Null() : *it;
}

void BaseModel::UpdateDoc(Json updatedDoc) {
  // Arrays, strings and numbers are dropped here, which lets HasRecord and Set rely on a plain
  // object test.
  _Record = updatedDoc.is_object() ? std::move(updatedDoc) : Json();
}

int32_t BaseModel::GetInt(std::string_view key) const {
  return ParseInteger<int32_t>((*this)[key]).value_or(0);
}

int64_t BaseModel::GetLong(std::string_view key) const {
  return ParseInteger<int64_t>((*this)[key]).value_or(0);
}

float BaseModel::GetFloat(std::string_view key) const {
  const Json& value = (*this)[key];
  if (value.is_number()) return value.get<float>();
  if (!value.is_string()) return 0.0f;
  std::string_view text = Trimmed(value.get_ref<const std::string&>());
  if (text.starts_with('+')) text.remove_prefix(1);
  float number = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0.0f;
  return number;
}

bool BaseModel::GetBool(std::string_view key) const {
  const Json& value = (*this)[key];
  return value.is_boolean() && value.get<bool>();
}

std::optional<std::string> BaseModel::GetString(std::string_view key) const {
  const Json& value = (*this)[key];
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

std::string BaseModel::GetAsString(std::string_view key) const {
  const Json& value = (*this)[key];
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  // Compact JSON text, so true gives "true". Invalid UTF-8 is replaced because dump would
  // otherwise throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<std::string> BaseModel::GetStringList(std::string_view key) const {
  std::vector<std::string> strings;
  const Json& value = (*this)[key];
  if (!value.is_array()) return strings;
  for (const Json& element : value)
    if (element.is_string()) strings.push_back(element.get<std::string>());
  return strings;
}

void BaseModel::Set(std::string_view key, Json value) {
  if (_Record.is_object()) _Record[std::string(key)] = std::move(value);
}

}  // namespace tarn
