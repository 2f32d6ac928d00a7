// A record over one JSON object with typed reads that never fail: a missing or unreadable member
// gives the read's default.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.h"

namespace tarn {

class BaseModel {
 public:
  BaseModel() = default;
  // A record that is not an object is kept as no record.
  explicit BaseModel(Json record) { BaseModel::UpdateDoc(std::move(record)); }
  virtual ~BaseModel() = default;
  BaseModel(const BaseModel&) = default;
  BaseModel& operator=(const BaseModel&) = default;

  // The member, or null when absent.
  const Json& operator[](std::string_view key) const;
  virtual void UpdateDoc(Json updatedDoc);

  // Integers and floats are read from the value's text: 7 and "7" both read as 7. Text that is
  // not a number of that kind reads as 0.
  int32_t GetInt(std::string_view key) const;
  int64_t GetLong(std::string_view key) const;
  float GetFloat(std::string_view key) const;
  // Only a JSON boolean counts.
  bool GetBool(std::string_view key) const;
  std::optional<std::string> GetString(std::string_view key) const;
  // The value's text whatever its type; "" when absent.
  std::string GetAsString(std::string_view key) const;
  // The string elements of the array under key.
  std::vector<std::string> GetStringList(std::string_view key) const;

  // The value when it holds a T (bool, a string, an integer, a floating type or Json itself).
  template <class T>
  std::optional<T> Get(std::string_view key) const {
    const Json& value = (*this)[key];
    if constexpr (std::is_same_v<T, Json>) {
      if (!value.is_null()) return value;
    } else if constexpr (std::is_same_v<T, bool>) {
      if (value.is_boolean()) return value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (value.is_string()) return value.get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
      if (value.is_number_integer()) return value.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
      if (value.is_number()) return value.get<T>();
    }
    return std::nullopt;
  }

  // The string value read as one of the names given for the enumeration.
  template <class E>
  std::optional<E> GetEnum(std::string_view key,
                           std::span<const std::pair<std::string_view, E>> names) const {
    const std::optional<std::string> text = GetString(key);
    if (!text) return std::nullopt;
    for (const auto& [name, value] : names)
      if (name == *text) return value;
    return std::nullopt;
  }

  template <class T>
  std::optional<T> GetModel(std::string_view key,
                            const std::function<T(const Json&)>& converter) const {
    const Json& value = (*this)[key];
    if (!converter || !value.is_object()) return std::nullopt;
    return converter(value);
  }

  // The converter applied to each object element of the array under key, in order.
  template <class T>
  std::optional<std::vector<T>> GetModelListFromArray(
      std::string_view key, const std::function<T(const Json&)>& converter) const {
    const Json& value = (*this)[key];
    if (!converter || !value.is_array()) return std::nullopt;
    std::vector<T> models;
    for (const Json& element : value)
      if (element.is_object()) models.push_back(converter(element));
    return models;
  }

  // Replaces or adds a member; nothing without a record.
  void Set(std::string_view key, Json value);
  bool HasRecord() const { return _Record.is_object(); }
  const Json& GetRaw() const { return _Record; }

 protected:
  Json& Record() { return _Record; }

 private:
  Json _Record;  // an object, or null for no record
};

}  // namespace tarn
