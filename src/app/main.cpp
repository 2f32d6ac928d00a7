// tarn: the game.
#include "app/launch.h"

int main(int argc, char** argv) {
  return tarn::app::Launch(argc, argv, [] {});
}
