// The match scene "LudoInGame" and the templates it creates pieces and banners from.
#pragma once

namespace tarn::scenes {

void RegisterLudoInGame();

}  // namespace tarn::scenes
