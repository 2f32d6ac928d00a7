// Background music: a looping track, one further along the list each time it is (re)started.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace tarn {

class Loop_BG_Sound_Manager : public Component {
 public:
  enum PLAY_LIST { color_bg_1 = 0, color_bg_2 = 0 };

  std::vector<Ref<AudioSource>> sourceList;
  int BG_SOURCE = 0;
  std::vector<std::string> clipList;  // the tracks, in playing order
  int iSoundTrackId = 0;
  Ref<GameObject> gameManager;

  void Awake() override;

  // Volume 0.3; the next track (even with music off); then, with music on, that track looping
  // from its start.
  void PlayAudio();
  void StopAudio();

 private:
  AudioSource* MusicSource() const;
};

}  // namespace tarn
