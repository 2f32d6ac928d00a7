// tarn-server: the multiplayer and chat service of Tarn on one port.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "config.h"
#include "server.h"

int main(int argc, char** argv) {
  tarn::server::Config config;
#ifdef TARN_WEB_DIR
  // The web build of the same build folder, when it was built.
  if (std::error_code ec; std::filesystem::is_regular_file(TARN_WEB_DIR "/index.html", ec))
    config.webDir = TARN_WEB_DIR;
#endif
  bool help = false;
  if (auto message = tarn::server::ParseConfig(argc, argv, config, help)) {
    std::fputs(message->c_str(), help ? stdout : stderr);
    if (!help) std::fputs("\n(--help lists the settings)\n", stderr);
    return help ? 0 : 2;
  }
  return tarn::server::RunServer(config);
}
