// The effect player: short clips from a numbered list, played as one-shots that overlap.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace tarn {

class SoundManager : public Component {
 public:
  enum PLAY_LIST {
    BOTTON_TAP_SOUND = 0,
    KILL_SOUND = 1,
    WINNING_SOUND = 2,
    CORRECT_SOUND = 3,
    INCORRECT_SOUND = 4,
    CHEERUP_SOUND = 5,
    A_SOUND,
    B_SOUND,
    C_SOUND,
    D_SOUND,
    E_SOUND,
    F_SOUND,
    G_SOUND,
    H_SOUND,
    I_SOUND,
    J_SOUND,
    K_SOUND,
    L_SOUND,
    M_SOUND,
    N_SOUND,
    O_SOUND,
    P_SOUND,
    Q_SOUND,
    R_SOUND,
    S_SOUND,
    T_SOUND,
    U_SOUND,
    V_SOUND,
    W_SOUND,
    X_SOUND,
    Y_SOUND,
    Z_SOUND,
    SOUND_apple,
    SOUND_ball,
    SOUND_cat,
    SOUND_dog,
    SOUND_egg,
    SOUND_fish,
    SOUND_goat,
    SOUND_hat,
    SOUND_ink,
    SOUND_joker,
    SOUND_kite,
    SOUND_lamp,
    SOUND_milk,
    SOUND_nest,
    SOUND_owl,
    SOUND_pen,
    SOUND_queen,
    SOUND_red,
    SOUND_sun,
    SOUND_tray,
    SOUND_urn,
    SOUND_van,
    SOUND_wall,
    SOUND_xmas,
    SOUND_yak,
    SOUND_zero,
    SOUND_FOR,
    SOUND_WRITE_A_LATTER,
  };

  std::vector<Ref<AudioSource>> sourceList;
  int ACTION_SOURCE = 0;
  std::vector<std::string> clipList;  // clip names by sound id
  int index = 9;
  Ref<GameObject> gameManager;

  void Awake() override;
  void OnDestroy() override;

  // Volume 1, then, if effects are on, the clip once, mixed over any effect still sounding.
  void PlayAudio(PLAY_LIST soundId);
  // The next clip of the list from index on the effect source itself, whatever the switch says.
  void PlayBamSeries();
  void StopAudio(PLAY_LIST) {}
  void seVolue(float) {}

  // The clip names of this game's effects, by id (ids without a clip of this game are empty).
  static std::vector<std::string> DefaultClips();

 private:
  AudioSource* EffectSource() const;
};

}  // namespace tarn
