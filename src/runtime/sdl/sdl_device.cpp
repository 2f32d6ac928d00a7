/*
 * Turns a link into something the system may open and keeps SDL's screen saver in line with the
 * last request; OpenURL logs a refusal when SafeWebLink returns an empty string, and otherwise
 * passes on the encoded copy.
 */
#include "runtime/sdl/sdl_device.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>

#include "runtime/engine/engine.h"

namespace tarn::sdl {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Bytes that RFC 3986 allows nowhere in a URL (besides '%', which stays: links arrive
// already encoded).
bool NeedsEncoding(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
         c == '`' || c == '{' || c == '|' || c == '}';
}

}  // namespace

std::string SdlDevice::SafeWebLink(std::string_view url) {
  if (!StartsWithNoCase(url, "https://") && !StartsWithNoCase(url, "http://")) return {};
  std::string out;
  out.reserve(url.size());
  for (char ch : url) {
    // As a signed char, a byte such as 0xC3 would be negative and print as more than two hex
    // digits.
    const auto c = static_cast<unsigned char>(ch);
    if (!NeedsEncoding(c)) {
      out += ch;
      continue;
    }
    // Room for '%', two digits and the terminating zero: a space becomes "%20".
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    out += escaped;
  }
  return out;
}

void SdlDevice::OpenURL(std::string_view url) {
  const std::string link = SafeWebLink(url);
  if (link.empty()) {
    engine::LogLine("not opening \"" + std::string(url) + "\": only http and https links open");
    return;
  }
  if (SDL_OpenURL(link.c_str()) != 0)
    engine::LogLine("cannot open " + link + " (" + SDL_GetError() + ")");
}

void SdlDevice::SetKeepScreenAwake(bool awake) {
  keepAwake_ = awake;
  if (awake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace tarn::sdl
