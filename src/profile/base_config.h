// A catalogue: one JSON document whose member RootKey() is an array of item records, loaded once
// per catalogue type on first use from the data folder's cached copy or the shipped resource.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "profile/base_model.h"
#include "profile/util.h"

namespace tarn {

template <class TConfig, class TItem>
class BaseConfig : public BaseModel, public std::enable_shared_from_this<TConfig> {
 public:
  // The catalogue, created and loaded on first use.
  static std::shared_ptr<TConfig> Instance() {
    std::lock_guard lock(_padLock_);
    if (!_Instance) {
      _Instance = std::make_shared<TConfig>();
      _Instance->Load();
    }
    return _Instance;
  }

  // The items in document order; none when the document had no item array.
  virtual const std::optional<std::vector<TItem>>& Items() {
    std::lock_guard lock(_padLock_);
    if (!_Items) LoadItems();
    return _Items;
  }
  virtual std::string ResourceName() const = 0;
  virtual std::string RootKey() const = 0;
  virtual std::function<std::optional<Json>(const std::string&)> DeserializeFunc() const {
    return &Util::DeSerializeJsonDocFromCacheOrResource;
  }
  virtual std::function<TItem(const Json&)> ItemConverter() const = 0;

  // Forgets the document and the items, and stops being the shared catalogue.
  virtual void Clear() {
    std::lock_guard lock(_padLock_);
    UpdateDoc(Json());
    _Items.reset();
    if (_Instance.get() == this) _Instance.reset();
  }
  virtual void Refresh() {
    auto self = this->shared_from_this();  // Clear may drop the last other owner
    Clear();
    Load();
  }
  virtual void PreLoad() {}
  virtual void Load() {
    PreLoad();
    UpdateDoc(DeserializeFunc()(ResourceName()).value_or(Json()));
    LoadItems();
    PostLoad();
  }
  virtual void PostLoad() {}
  virtual void LoadItems() {
    if (RootKey().empty() || !HasRecord()) return;
    const Json& array = (*this)[RootKey()];
    if (!array.is_array()) return;
    const auto converter = ItemConverter();
    std::vector<TItem> items;
    for (const Json& element : array)
      if (element.is_object()) items.push_back(converter(element));
    _Items = std::move(items);
  }
  // Appends the item's record to the document's array and the item to the list.
  virtual void Add(const TItem& item) {
    if (!HasRecord()) return;
    Json& array = Record()[RootKey()];
    if (!array.is_array()) array = Json::array();
    array.push_back(item.GetRaw());
    if (!_Items) _Items.emplace();
    _Items->push_back(item);
  }
  // Removes the first item holding the same record, and the first array element equal to it
  // (positions differ when the array holds elements that are not objects).
  virtual void Remove(const TItem& item) {
    if (!_Items) return;
    auto& items = *_Items;
    auto found = std::find_if(items.begin(), items.end(),
                              [&](const TItem& held) { return held.GetRaw() == item.GetRaw(); });
    if (found == items.end()) return;
    items.erase(found);
    Json& array = Record()[RootKey()];
    if (!array.is_array()) return;
    auto element = std::find(array.begin(), array.end(), item.GetRaw());
    if (element != array.end()) array.erase(element);
  }
  virtual void Save() = 0;

 protected:
  BaseConfig() = default;

 private:
  static inline std::shared_ptr<TConfig> _Instance;
  static inline std::recursive_mutex _padLock_;
  std::optional<std::vector<TItem>> _Items;
};

}  // namespace tarn
