// The long-lived chat and presence component on "ChatManager_p10". This build has no chat client
// yet: the manager only keeps its place (its shared instance, its object across scenes).
#pragma once

#include "platform/engine.h"

namespace tarn {

class ChatManager : public Component {
 public:
  // Set when the manager starts.
  static inline Ref<ChatManager> Instance;

  void Awake() override { DontDestroyOnLoad(gameObject()); }
  void Start() override { Instance = this; }

  // Closes the chat connection; with no chat client there is none to close.
  void Disconnect() {}
};

}  // namespace tarn
