// The object model of platform/engine.h: objects, components, the free object services.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "runtime/engine/engine.h"

namespace tarn {

using engine::Engine;

// The anchor is a shared slot holding this object's address. The destructor nulls it, so whoever
// keeps a copy of the anchor reads null after the object is gone, not a dangling pointer.
Object::Object() : anchor_(std::make_shared<Object*>(this)) {}
Object::~Object() {
  *anchor_ = nullptr;
}

// --- GameObject -------------------------------------------------------------------------------

GameObject::~GameObject() = default;

// One inactive ancestor is enough to make the whole subtree inactive, whatever the flags below it
// say.
bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Taken before the flag changes, since the old state can't be worked out afterwards. Under an
  // inactive parent it is false both before and after the change.
  const bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  Engine::Current().OnActivationChanged(this, wasActive);
}

void GameObject::SetParent(GameObject* newParent) {
  if (newParent == parent_) return;
  Engine::Current().Reparent(this, newParent);
}

// Walks the path one name at a time: "a/b" finds a among the direct children, then b among a's
// children. The first child with a matching name is taken and there is no backtracking, so a
// second child named a is not tried when the first has no b. A trailing slash changes nothing.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* current = this;
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& child : current->children_)
      if (child->name_ == part) {
        next = child.get();
        break;
      }
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path never leaves this object, and that counts as not found.
  return const_cast<GameObject*>(current == this ? nullptr : current);
}

// The walk starts at the parent, so an object is not its own child; a null ancestor gives false.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

// Multiplies the local scales up to the root, axis by axis; rotation plays no part in it.
Vector3 GameObject::WorldScale() const {
  Vector3 scale = transform.localScale;
  for (const GameObject* o = parent_; o; o = o->parent_) {
    scale.x *= o->transform.localScale.x;
    scale.y *= o->transform.localScale.y;
    scale.z *= o->transform.localScale.z;
  }
  return scale;
}

// Recurses to the root, then applies each parent's full scale to the local offset. With a parent
// at x 10 and world scale 2, a local x of 3 gives 10 + 3 * 2 = 16.
Vector3 GameObject::WorldPosition() const {
  if (!parent_) return transform.localPosition;
  const Vector3 origin = parent_->WorldPosition();
  const Vector3 scale = parent_->WorldScale();
  const Vector3& p = transform.localPosition;
  return {origin.x + p.x * scale.x, origin.y + p.y * scale.y, origin.z + p.z * scale.z};
}

void GameObject::SetWorldPosition(Vector3 world) {
  if (!parent_) {
    transform.localPosition = world;
    return;
  }
  const Vector3 origin = parent_->WorldPosition();
  const Vector3 scale = parent_->WorldScale();
  // Inverse of WorldPosition: world 16 under origin 10 and scale 2 gives local 3. On an axis
  // scaled to zero every local value lands on the parent's origin, so 0 is stored instead of
  // dividing by zero.
  auto local = [](float w, float o, float s) { return s == 0 ? 0 : (w - o) / s; };
  transform.localPosition = {local(world.x, origin.x, scale.x), local(world.y, origin.y, scale.y),
                             local(world.z, origin.z, scale.z)};
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  // The raw pointer is taken before the move empties the unique_ptr. The owner and the list entry
  // are in place before the engine hears of the component.
  Component* raw = component.get();
  engine::EngineAccess::SetOwner(*raw, this);
  components_.push_back(std::move(component));
  Engine::Current().OnComponentAttached(raw);
}

// --- Component --------------------------------------------------------------------------------

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // While the object is inactive or the component has not awoken, only the flag is recorded and no
  // callback runs.
  if (!gameObject_->activeInHierarchy() || !awoken_) return;
  if (enabled && !enabledCalled_) {
    // Keeps OnEnable and OnDisable strictly alternating. It is set before the callback, so a
    // SetEnabled call made inside the callback sees the current state.
    enabledCalled_ = true;
    OnEnable();
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

RoutineId Component::StartCoroutine(Routine routine) {
  return Engine::Current().Start(this, std::move(routine));
}
void Component::StopCoroutine(RoutineId id) {
  Engine::Current().Stop(id);
}
void Component::StopAllCoroutines() {
  Engine::Current().StopAll(this);
}

void Component::Invoke(std::string methodName, float delay, std::function<void()> call) {
  // A single call passes -1 where InvokeRepeating passes its repeat rate.
  Engine::Current().Schedule(this, std::move(methodName), delay, -1, std::move(call));
}
void Component::InvokeRepeating(std::string methodName, float delay, float repeatRate,
                                std::function<void()> call) {
  Engine::Current().Schedule(this, std::move(methodName), delay, repeatRate, std::move(call));
}
void Component::CancelInvoke(std::string_view methodName) {
  Engine::Current().Cancel(this, methodName);
}
void Component::CancelInvoke() {
  Engine::Current().CancelAll(this);
}
bool Component::IsInvoking(std::string_view methodName) const {
  return Engine::Current().IsScheduled(this, methodName);
}

// --- Free services ----------------------------------------------------------------------------

void RegisterScene(std::string name, SceneBuilder builder) {
  Engine::Current().RegisterScene(std::move(name), std::move(builder));
}
bool IsSceneRegistered(std::string_view name) {
  return Engine::Current().HasScene(name);
}
void RegisterTemplate(std::string name, TemplateBuilder builder) {
  Engine::Current().RegisterTemplate(std::move(name), std::move(builder));
}
bool IsTemplateRegistered(std::string_view name) {
  return Engine::Current().HasTemplate(name);
}
bool LoadScene(std::string_view name) {
  return Engine::Current().QueueSceneLoad(name);
}
const std::string& ActiveSceneName() {
  return Engine::Current().SceneName();
}
GameObject* CreateObject(std::string name, GameObject* parent) {
  return Engine::Current().Create(std::move(name), parent);
}
GameObject* Instantiate(std::string_view templateName, GameObject* parent) {
  return Engine::Current().Instantiate(templateName, parent);
}
void Destroy(GameObject* object) {
  Engine::Current().QueueDestroy(object);
}
void DontDestroyOnLoad(GameObject* object) {
  Engine::Current().Keep(object);
}
GameObject* Find(std::string_view name) {
  return Engine::Current().Find(name);
}
void RequestFrame() {
  Engine::Current().RequestFrame();
}
void WakeMainLoop() {
  Engine::WakeCurrent();
}
void AddFrameService(FrameService* service) {
  Engine::Current().AddService(service);
}
void RemoveFrameService(FrameService* service) {
  Engine::Current().RemoveService(service);
}

float Time::deltaTime() {
  return Engine::Current().deltaTime();
}
float Time::unscaledDeltaTime() {
  return Engine::Current().unscaledDeltaTime();
}
double Time::time() {
  return Engine::Current().time();
}
double Time::unscaledTime() {
  return Engine::Current().unscaledTime();
}
float Time::timeScale() {
  return Engine::Current().timeScale();
}
void Time::SetTimeScale(float scale) {
  Engine::Current().SetTimeScale(scale);
}
int64_t Time::frameCount() {
  return Engine::Current().frameCount();
}
bool Time::followsWallClock() {
  return Engine::Current().followsWallClock();
}

// The draws are written out (they are the desktop's standard library's), since each library has
// its own: the browser build gives the same game for a seed as the desktop does.
int Random::Range(int lo, int hi) {
  // hi itself is never returned. An empty or reversed range gives lo without a draw, so the
  // generator's sequence does not advance.
  if (hi <= lo) return lo;
  // [0, range) from one 32-bit draw, redrawing the few that would favour low values.
  std::mt19937& generator = Engine::Current().random();
  // Subtracted in 64 bits because hi - lo can overflow an int; the widest range, 4294967295, still
  // fits 32 unsigned bits.
  const auto range = static_cast<uint32_t>(int64_t{hi} - lo);
  // The high half of the product is the result and the low half decides on a redraw. With range
  // 10, a draw of 2147483648 gives exactly 5 * 2^32, so the result is lo + 5.
  uint64_t product = uint64_t{generator()} * range;
  if (static_cast<uint32_t>(product) < range) {
    // This is 2^32 modulo range, 6 for a range of 10. It is below range, so the outer test skips
    // the division for most draws.
    const uint32_t threshold = static_cast<uint32_t>(-range) % range;
    while (static_cast<uint32_t>(product) < threshold) product = uint64_t{generator()} * range;
  }
  return static_cast<int>(lo + static_cast<int64_t>(product >> 32));
}
float Random::Range(float lo, float hi) {
  if (hi <= lo) return lo;
  // The largest draws round up to 2^32 as floats and would give exactly 1; the cap holds unit just
  // below it.
  const float unit = std::min(static_cast<float>(Engine::Current().random()()) / 4294967296.0f,
                              std::nextafter(1.0f, 0.0f));
  // Scaling can still round up, so the result is held to hi, which it may equal.
  return std::min(unit * (hi - lo) + lo, hi);
}
float Random::value() {
  // With these bounds the capped unit comes through unchanged, so 1 is never returned.
  return Range(0.0f, 1.0f);
}
void Random::InitState(uint32_t seed) {
  Engine::Current().Seed(seed);
}

bool Input::GetBackKeyDown() {
  return Engine::Current().BackKeyDown();
}
bool IsApplicationPaused() {
  return Engine::Current().ApplicationPaused();
}

}  // namespace tarn
