// What tarn says about its command line: the short usage after a mistake, the full help.
#pragma once

#include <string>
#include <vector>

namespace tarn::app {

std::string Usage();
// Every option explained, and the scenes that --scene accepts.
std::string Help(const std::vector<std::string>& sceneNames);
// "Nope" is no scene: the message lists the ones there are.
std::string UnknownSceneMessage(const std::string& name,
                                const std::vector<std::string>& sceneNames);

}  // namespace tarn::app
