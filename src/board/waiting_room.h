// The online waiting room as the match controller sees it; the online module's waiting room
// implements it. It arranges the match, then calls _Callback with the name of the first mover
// and the board layout.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class Kelv_PlayerScript;

class WaitingRoom : public Component {
 public:
  Callback<std::string, int> _Callback;
  Ref<UIButton> m_BackButton, m_OkButton, m_GoButton;

  virtual void BackButtonTap(GameObject* go) = 0;
  virtual void GoButtonTap(GameObject* go) = 0;
  // Binds the room's player objects to the sides they stand for (this device's own to you).
  virtual void BindNetPlayers(Kelv_PlayerScript& you, Kelv_PlayerScript& opp) = 0;
};

}  // namespace tarn
