// The chat connection as the main menu and the match start close it. The chat manager (the
// social folder, above this one) is the component behind it, so closing the chat needs no
// include of the folder that owns it.
#pragma once

#include "platform/engine.h"

namespace tarn {

class ChatConnection : public Component {
 public:
  // The running chat manager's connection; empty while there is none.
  static inline Ref<ChatConnection> Current;

  virtual void Disconnect() = 0;
};

}  // namespace tarn
