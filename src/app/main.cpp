// tarn: the game.
#include "app/launch.h"
#include "scenes/demo_match.h"
#include "scenes/register.h"

int main(int argc, char** argv) {
  return tarn::app::Launch(argc, argv, tarn::scenes::RegisterGameScenes,
                           tarn::scenes::RunDemoMatch);
}
