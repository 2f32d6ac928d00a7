// tarn: the game.
#include "app/launch.h"
#include "app/local_server.h"
#include "scenes/demo_match.h"
#include "scenes/register.h"

int main(int argc, char** argv) {
  const int status = tarn::app::Launch(argc, argv, tarn::scenes::RegisterGameScenes,
                                       tarn::scenes::RunDemoMatch, tarn::app::LocalServer);
  // Has to happen before exit: destroying a thread that is still joinable ends the process through
  // std::terminate.
  tarn::app::StopLocalServer();
  return status;
}
