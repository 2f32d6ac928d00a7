// The scene objects of the room's networked objects: made from their template name when another
// player's object appears (late joiners get the existing ones) and the template is one a peer may
// create, removed when their owner leaves and when this device leaves the room or is
// disconnected.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/engine.h"
#include "platform/multiplayer.h"

namespace tarn::net {

class NetObjects final : public MultiplayerListener {
 public:
  static NetObjects& Instance();

  // Sets up the view on an object just built from its template and tells the object's
  // NetInstantiateReceiver components.
  NetView* Attach(GameObject* object, const NetObjectInfo& info);

  void OnObjectCreated(const NetObjectInfo& object) override;
  void OnPlayerLeft(const NetPlayer& player) override;
  void OnLeftRoom() override { DestroyAll(); }
  void OnDisconnected(std::string_view) override { DestroyAll(); }

  void Forget(int viewId) { views_.erase(viewId); }
  void Allow(std::string_view templateName) { allowed_.emplace(templateName); }

 private:
  // Whether a remote object of that template and owner may be built now.
  bool Accepts(const NetObjectInfo& info) const;
  void DestroyAll();
  std::map<int, Ref<NetView>> views_;
  std::set<std::string, std::less<>> allowed_;
};

}  // namespace tarn::net
