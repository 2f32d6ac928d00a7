/*
 * Builds share links from fixed text that is already percent-encoded and from variable text that
 * passes through UrlEncode first. The two public builders supply just the middle part; one shared
 * function adds greeting and store page.
 */
#include "online/share_links.h"

#include "online/online_settings.h"
#include "shell/release_settings.h"

namespace tarn {
namespace {

// Two encoded CR LF pairs, which leave one blank line between paragraphs.
constexpr std::string_view kTwoLines = "%0D%0A%0D%0A";

// The body must arrive encoded, as it is copied unchanged; encoding it again would turn %0D into
// %250D.
std::string Message(std::string_view playerName, std::string_view body) {
  // The name is the player's own text: encoded, so that "&" or "#" in it cannot cut the link.
  return std::string(OnlineSettings::ShareEndpoint) + "Hey%21+I+am" + "+" +
         ShareLinks::UrlEncode(playerName) + std::string(kTwoLines) + std::string(body) +
         std::string(kTwoLines) + ShareLinks::UrlEncode(ReleaseSettings::StorePageUrl);
}

}  // namespace

std::string ShareLinks::UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Plain char may be signed, and a negative value would index outside kHex; as unsigned, byte
    // 0xE2 gives %E2.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
        u == '.' || u == '_' || u == '~') {
      out += c;
    } else if (u == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string ShareLinks::GameId(std::string_view playerName, std::string_view gameId) {
  return Message(playerName,
                 "I+want+to+play+%E2%80%9CTarn+16%E2%80%9D+challenge+with+you.%0D%0AGame+Id+%3A" +
                     std::string("+") + UrlEncode(gameId));
}

std::string ShareLinks::PlayerId(std::string_view playerName, std::string_view playerId) {
  return Message(playerName, "My+player+ID+is" + std::string("+") + "%22" + UrlEncode(playerId) +
                                 "%22" + "%2C+add+this+ID+in+your+friends+list");
}

}  // namespace tarn
