// Small operations shared across the game: player-id halves, sprite sizing, list shuffling and
// filtering, sort comparisons, JSON documents from resources and files, and the debug log.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/json.h"

namespace tarn {

class Util {
 public:
  using TextCoder = std::function<std::string(const std::string&)>;

  // A player id is the name followed by six digits. An id shorter than that has no name and is
  // all digits part.
  static std::string getPlayerName(std::string_view sFrdId);
  static std::string getPlayerID(std::string_view sFrdId);

  // Sizes the sprite on _go (or the first one among its children) to its image's shape with the
  // longer side iSize (the height when both are equal).
  static void SetSize(int iSize, GameObject* _go);

  // With sound effects on, plays the sound resource at that path ("sounds/KILL_SOUND") once.
  static void PlaySoundClipFromResource(std::string_view pathWithName);

  // A shuffled copy, from a generator seeded with the millisecond part of the current time.
  template <class T>
  static std::vector<T> Shuffle(const std::vector<T>& list) {
    return Shuffle(list, CurrentMillisecond());
  }
  template <class T, size_t N>
  static std::array<T, N> Shuffle(const std::array<T, N>& list) {
    return Shuffle(list, CurrentMillisecond());
  }
  // The same with the seed given: equal seeds give equal orders.
  template <class List>
  static List Shuffle(const List& list, unsigned seed) {
    List copy = list;
    std::mt19937 generator(seed);
    for (size_t n = copy.size(); n > 1;) {
      const size_t i = std::uniform_int_distribution<size_t>(0, n - 1)(generator);
      --n;
      std::swap(copy[i], copy[n]);
    }
    return copy;
  }

  // The items the comparator accepts, in order; an empty list for no list.
  template <class T, class Predicate>
  static std::vector<T> FilterList(const std::vector<T>& list, Predicate comparator) {
    std::vector<T> kept;
    for (const T& item : list)
      if (comparator(item)) kept.push_back(item);
    return kept;
  }
  template <class T, class Predicate>
  static std::vector<T> FilterList(const std::optional<std::vector<T>>& list,
                                   Predicate comparator) {
    return list ? FilterList(*list, comparator) : std::vector<T>{};
  }

  // Orderings (less-than predicates) by the value fieldSelector gives for an item.
  template <class Selector>
  static auto GetComparisonAscending(Selector fieldSelector) {
    return [fieldSelector](const auto& a, const auto& b) {
      return fieldSelector(a) < fieldSelector(b);
    };
  }
  template <class Selector>
  static auto GetComparisonDescending(Selector fieldSelector) {
    return [fieldSelector](const auto& a, const auto& b) {
      return fieldSelector(b) < fieldSelector(a);
    };
  }

  // JSON documents are objects; anything else read from a file or a resource is no document.
  // The cached copy in the data folder (a file named exactly resourceName) when it holds a
  // document, else the resource document of that name.
  static std::optional<Json> DeSerializeJsonDocFromCacheOrResource(const std::string& resourceName);
  static std::optional<Json> DeSerializeJsonDocFromFile(const std::string& filePath,
                                                        const TextCoder& decodeMethod = {});
  // Resource documents live in catalogues/ as <resourceName>.json.
  static std::optional<Json> DeSerializeJsonDocFromResource(const std::string& resourceName);
  // A resource by its path under the resources.
  static std::optional<std::string> ReadTextFromResource(const std::string& resourceName);
  static std::optional<std::vector<uint8_t>> ReadBytesFromResource(const std::string& resourceName);
  // Writes the document over the file; false (with a line in the log for a failed write) when
  // nothing was written.
  static bool SerializeJsonDocToFile(const std::string& filePath,
                                     const std::optional<Json>& jsonDoc,
                                     const TextCoder& encodeMethod = {});

  // A file's whole text; none when it cannot be read.
  static std::optional<std::string> ReadTextFromFile(const std::string& filePath);
  // Replaces a file's text through a file beside it, so that a failure leaves the old text whole.
  // On failure the reason goes to error.
  static bool WriteTextToFile(const std::string& filePath, std::string_view text,
                              std::string& error);

  // The game's debug lines, to the engine's debug log (DebugLog); context names the object the
  // line is about.
  static void Log(std::string_view message);
  static void Log(std::string_view message, const Object* context);
  static void LogError(std::string_view message);

 private:
  static unsigned CurrentMillisecond();
};

}  // namespace tarn
