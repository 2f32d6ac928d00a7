// Runtime side of the process-wide services the platform headers reach: where resources are
// found, and the fallbacks used until a runtime installs the real ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn::engine {

// Folders searched in order for read-only resources (the source assets, then generated ones).
void SetResourceRoots(std::vector<std::string> roots);
const std::vector<std::string>& ResourceRoots();
// The first resource root holding that folder, joined with it ("" when none does).
std::string ResourceFolder(std::string_view relative);

// The resource folders of this build: TARN_ASSETS_DIRS if set (':'-separated), else the ones
// compiled in, else assets/ next to the executable.
std::vector<std::string> DefaultResourceRoots(const std::string& executablePath);

}  // namespace tarn::engine
