// Items of the game's catalogues (avatars, emojis) and the catalogue lists the screens use.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"
#include "profile/base_config.h"
#include "profile/base_model.h"
#include "profile/util.h"

namespace tarn {

// The member keys shared by the item records of both catalogues.
struct ItemSchema {
  static constexpr std::string_view Id = "id";
  static constexpr std::string_view Name = "nm";
  static constexpr std::string_view Image = "img";
  static constexpr std::string_view IsVisible = "isv";
  static constexpr std::string_view Sort = "sort";
};

template <class Schema>
class CatalogueItem : public BaseModel {
 public:
  using BaseModel::BaseModel;

  // "" when the member is missing or not a string.
  std::string Id() const { return GetString(Schema::Id).value_or(""); }
  std::string Name() const { return GetString(Schema::Name).value_or(""); }
  // A catalogue copy in the data folder can hold anything; only a sprite name is an image.
  std::string Image() const {
    std::string image = GetString(Schema::Image).value_or("");
    if (image.empty() || IsSpriteName(image)) return image;
    Util::Log("catalogue item \"" + Id() + "\": \"" + image + "\" is not a sprite name");
    return "";
  }
  // Hidden unless "isv" is the boolean true.
  bool IsVisible() const { return GetBool(Schema::IsVisible); }
  // "sort" as a number or as digits in a string; 0 when missing.
  int SortOrder() const { return GetInt(Schema::Sort); }
};

// A read-only catalogue whose items are records of the document's array as they are.
template <class TConfig, class TItem>
class ItemCatalogue : public BaseConfig<TConfig, TItem> {
 public:
  // Every item in document order; none when the catalogue has no items.
  static std::optional<std::vector<TItem>> AllAvatars() { return TConfig::Instance()->Items(); }
  // The visible items sorted by their sort order (equal orders in no fixed order); empty when the
  // catalogue has none.
  static std::vector<TItem> AllVisibleAvatars() {
    std::vector<TItem> visible = Util::FilterList(
        TConfig::Instance()->Items(), [](const TItem& item) { return item.IsVisible(); });
    std::sort(visible.begin(), visible.end(),
              Util::GetComparisonAscending([](const TItem& item) { return item.SortOrder(); }));
    return visible;
  }
  static std::vector<TItem> AllVisibleAvatarsNoFB() { return AllVisibleAvatars(); }

  std::function<TItem(const Json&)> ItemConverter() const override {
    return [](const Json& record) { return TItem(record); };
  }
  void Save() override {}
};

}  // namespace tarn
