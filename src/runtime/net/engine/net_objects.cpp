/*
 * Ties objects in the scene to the networked objects of the room. NetInstantiate builds a local
 * object and announces it to get a view id, while OnObjectCreated builds one for a remote id; both
 * end in Attach, which adds and sets up the NetView. Calls for a view arrive through the handler
 * registered under its id and go by method name to what OnRpc stored. views_ finds the objects to
 * destroy when a player or this device leaves.
 */
#include "runtime/net/engine/net_objects.h"

#include <vector>

#include "runtime/net/log.h"

namespace tarn {

// The runtime's way into NetView's private parts.
class NetViewAccess {
 public:
  static void Setup(NetView& view, const NetObjectInfo& info) {
    view.viewId_ = info.viewId;
    view.ownerActor_ = info.ownerActor;
    view.templateName_ = info.templateName;
    // The handler holds a Ref, so a call arriving after the view is gone does nothing. The view's
    // address is the owner key that OnDestroy gives again to remove it.
    MultiplayerService().SetCallHandler(info.viewId, &view,
                                        [ref = Ref<NetView>(&view)](const NetCall& call) {
                                          if (NetView* target = ref.get()) target->Dispatch(call);
                                        });
  }
};

bool NetView::IsMine() const {
  // Actor 0 is nobody: without the first test an owner of 0 would match a local actor of 0.
  return ownerActor_ != 0 && ownerActor_ == MultiplayerService().LocalActor();
}

Json NetView::OwnerProperties() const {
  auto owner = MultiplayerService().Player(ownerActor_);
  return owner ? owner->properties : Json::object();
}

bool NetView::RPC(std::string_view method, NetTarget target, Json args) const {
  return MultiplayerService().Call(viewId_, method, target, std::move(args));
}

void NetView::OnRpc(std::string method, Callback<const NetCall&> handler) {
  // A method has one handler; a second OnRpc for the same name replaces the first.
  for (auto& [name, existing] : handlers_)
    if (name == method) {
      existing = std::move(handler);
      return;
    }
  handlers_.emplace_back(std::move(method), std::move(handler));
}

void NetView::Dispatch(const NetCall& call) {
  for (const auto& [name, handler] : handlers_)
    if (name == call.method && handler) {
      const Callback<const NetCall&> receiver = handler;  // a receiver may replace itself
      receiver(call);
      // The receiver may have changed handlers_, so the loop must not go on.
      return;
    }
  net::Log("call " + call.method + " on view " + std::to_string(viewId_) + " has no receiver");
}

void NetView::OnDestroy() {
  // An empty handler asks for removal, and the owner key keeps a handler that another view set
  // under this id.
  MultiplayerService().SetCallHandler(viewId_, this, {});
  net::NetObjects::Instance().Forget(viewId_);
}

GameObject* NetInstantiate(std::string_view templateName, GameObject* parent) {
  Multiplayer& service = MultiplayerService();
  if (!service.InRoom()) return nullptr;
  GameObject* object = Instantiate(templateName, parent);
  if (!object) return nullptr;  // an unknown template: nothing is announced
  const int view = service.Instantiate(templateName);
  // 0 means that the service refused, so the object built above is taken away again.
  if (view == 0) {
    Destroy(object);
    return nullptr;
  }
  net::NetObjects::Instance().Attach(
      object, NetObjectInfo{view, service.LocalActor(), std::string(templateName)});
  return object;
}

void AllowRemoteTemplate(std::string_view templateName) {
  net::NetObjects::Instance().Allow(templateName);
}

namespace net {

NetObjects& NetObjects::Instance() {
  static NetObjects instance;
  return instance;
}

NetView* NetObjects::Attach(GameObject* object, const NetObjectInfo& info) {
  NetView* view = object->AddComponent<NetView>();
  NetViewAccess::Setup(*view, info);
  // Entered before the receivers run, so Accepts and the clean-up already know the view.
  views_[info.viewId] = view;
  const Ref<NetView> ref(view);
  // Receivers may add or remove components, so the walk uses its own list of Refs, which turn
  // empty when a component goes.
  std::vector<Ref<Component>> components;
  for (const auto& c : object->components()) components.emplace_back(c.get());
  for (const Ref<Component>& c : components) {
    auto* receiver = dynamic_cast<NetInstantiateReceiver*>(c.get());
    if (receiver && ref) receiver->OnNetInstantiate(*ref);
  }
  return ref.get();
}

bool NetObjects::Accepts(const NetObjectInfo& info) const {
  if (!allowed_.contains(info.templateName)) return false;
  // A remote player gets one live object per template: a second one from actor 3 is refused while
  // the first exists. Local objects skip this test.
  for (const auto& [id, ref] : views_) {
    const NetView* view = ref.get();
    if (view && view->ownerActor() == info.ownerActor && view->templateName() == info.templateName)
      return false;
  }
  return true;
}

void NetObjects::OnObjectCreated(const NetObjectInfo& info) {
  if (!Accepts(info)) {
    Log("ignored networked object " + std::to_string(info.viewId) + " of template " +
        info.templateName + " from actor " + std::to_string(info.ownerActor));
    return;
  }
  GameObject* object = Instantiate(info.templateName, nullptr);
  if (!object) {
    Log("no template " + info.templateName + " for networked object " +
        std::to_string(info.viewId));
    return;
  }
  Attach(object, info);
}

void NetObjects::OnPlayerLeft(const NetPlayer& player) {
  // Entries whose view is already gone are dropped too, whoever owned them. Destruction waits for
  // the end of the frame, so OnDestroy does not erase from views_ during the loop.
  for (auto it = views_.begin(); it != views_.end();) {
    NetView* view = it->second.get();
    if (view && view->ownerActor() != player.actorNumber) {
      ++it;
      continue;
    }
    if (view) Destroy(view->gameObject());  // at the end of the frame
    it = views_.erase(it);
  }
}

void NetObjects::DestroyAll() {
  for (auto& [id, ref] : views_)
    if (NetView* view = ref.get()) Destroy(view->gameObject());
  views_.clear();
}

}  // namespace net
}  // namespace tarn
