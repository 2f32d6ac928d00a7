// tarn-server: the multiplayer and chat service of Tarn on one port.
#include <cstdio>

#include "config.h"
#include "server.h"

int main(int argc, char** argv) {
  tarn::server::Config config;
  bool help = false;
  if (auto message = tarn::server::ParseConfig(argc, argv, config, help)) {
    std::fputs(message->c_str(), help ? stdout : stderr);
    if (!help) std::fputs("\n(--help lists the settings)\n", stderr);
    return help ? 0 : 2;
  }
  return tarn::server::RunServer(config);
}
