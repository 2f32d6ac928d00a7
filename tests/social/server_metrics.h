// What the server has counted: the frames it has read from all its clients so far.
#pragma once

#include <sstream>
#include <string>

#include "support.h"

namespace tarn::testing {

inline long MessagesIn(const ServerProcess& server) {
  std::istringstream body(server.Get("/metrics").second);
  const std::string name = "tarn_messages_in_total ";
  for (std::string line; std::getline(body, line);)
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
  return -1;
}

}  // namespace tarn::testing
