// Debug lines of the network clients ("tarn: net: ..." on stderr unless redirected).
#pragma once

#include <functional>
#include <string_view>

namespace tarn::net {

void Log(std::string_view line);
// Replaces where the lines go (tests mute them); an empty sink restores stderr.
void SetLogSink(std::function<void(std::string_view)> sink);

}  // namespace tarn::net
