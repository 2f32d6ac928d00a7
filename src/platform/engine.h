// The component engine the game runs on: scene objects with components, scenes loaded by name,
// templates, weak references, timed routines, delayed calls by name, time, random, input keys.
//
// Everything here runs on the main thread. Objects are owned by their parent (the scene owns its
// roots); game code holds them through raw pointers only for the length of a call and keeps them
// in fields as Ref<T>, which reads as empty once the target is destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarn {

// ---------------------------------------------------------------------------------------------
// Values

struct Vector2 {
  float x = 0, y = 0;
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vector3 a, Vector3 b) = default;
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
};

// Colour with alpha, each channel 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  friend bool operator==(Color, Color) = default;
  static Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Grey(float level) { return {level, level, level, 1}; }
};

// ---------------------------------------------------------------------------------------------
// Objects and weak references

class GameObject;
class Component;
namespace engine {
class EngineAccess;  // the runtime's view of the private parts
}

// Anything a Ref can point at. Not copyable: identity is the address.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

 protected:
  Object();

 private:
  template <class T>
  friend class Ref;
  friend class engine::EngineAccess;
  std::shared_ptr<Object*> anchor_;
};

// A weak handle: empty once its target has been destroyed (at the end of the frame of Destroy).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) anchor_ = static_cast<const Object*>(target)->anchor_;
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const {
    auto anchor = anchor_.lock();
    return anchor && *anchor ? static_cast<T*>(*anchor) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { anchor_.reset(); }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  std::weak_ptr<Object*> anchor_;
};

// Local placement; the world placement follows the parent chain (position scaled by the parents).
struct Transform {
  Vector3 localPosition{};
  Vector3 localScale{1, 1, 1};
};

class GameObject final : public Object {
 public:
  Transform transform;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  // Moves this object under another (nullptr: a root of the scene), keeping its local placement.
  void SetParent(GameObject* newParent);
  size_t childCount() const { return children_.size(); }
  GameObject* GetChild(size_t index) const { return children_[index].get(); }
  // The direct child of that name, or a path "a/b" of direct children; inactive ones included.
  GameObject* FindChild(std::string_view path) const;
  bool IsChildOf(const GameObject* ancestor) const;

  Vector3 WorldPosition() const;
  Vector3 WorldScale() const;
  void SetWorldPosition(Vector3 world);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    Walk(includeInactive, [&](const GameObject& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    Walk(includeInactive, [&](const GameObject& o) {
      for (const auto& c : o.components_)
        if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
      return true;
    });
    return found;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  ~GameObject() override;

 private:
  friend class engine::EngineAccess;
  explicit GameObject(std::string name) : name_(std::move(name)) {}
  void Attach(std::unique_ptr<Component> component);
  // Visits this object and its descendants in scene order while visit returns true.
  template <class F>
  bool Walk(bool includeInactive, F&& visit) const {
    if (!includeInactive && !activeInHierarchy()) return true;
    if (!visit(*this)) return false;
    for (const auto& child : children_)
      if (!child->Walk(includeInactive, visit)) return false;
    return true;
  }

  std::string name_;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool keptAcrossLoads_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// ---------------------------------------------------------------------------------------------
// Timed routines (C++20 coroutines owned by a component)

struct WaitForSeconds {
  float seconds;  // scaled game time: frozen while the time scale is 0
};
struct WaitForSecondsRealtime {
  float seconds;  // unscaled time
};
struct NextFrame {};
struct WaitUntil {
  std::function<bool()> predicate;  // tested once per frame
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  ~Routine();

  // Awaiting another routine runs it to its end before continuing.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  bool await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
  void await_resume() const noexcept {}

  struct promise_type {
    enum class Wait { None, Seconds, Realtime, Frame, Until, Child };
    Wait wait = Wait::None;
    double until = 0;  // clock time at which a Seconds/Realtime wait is over
    std::function<bool()> predicate;
    Handle child;   // routine being awaited
    Handle parent;  // routine awaiting this one

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitForSecondsRealtime w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitUntil w);
    Routine&& await_transform(Routine&& awaited) { return std::move(awaited); }
  };

 private:
  friend class engine::EngineAccess;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// Identifies a started routine so that it can be stopped.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

// ---------------------------------------------------------------------------------------------
// Components

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const { return gameObject_->transform; }
  const std::string& name() const { return gameObject_->name(); }

  // A disabled component gets no Update; its routines and delayed calls keep going.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

  template <class T>
  T* GetComponent() const {
    return gameObject_->GetComponent<T>();
  }

  // Runs the routine at once up to its first wait. It stops when this component's object is
  // deactivated or destroyed.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Delayed calls by name, in scaled time. Cancelling a name drops every pending call of that
  // name on this component only. They stop when the object is deactivated or destroyed.
  void Invoke(std::string methodName, float delay, std::function<void()> call);
  void InvokeRepeating(std::string methodName, float delay, float repeatRate,
                       std::function<void()> call);
  void CancelInvoke(std::string_view methodName);
  void CancelInvoke();
  bool IsInvoking(std::string_view methodName) const;

  // Lifecycle hooks, in this order: Awake (once, when the object first becomes active),
  // OnEnable, Start (once, before the first Update), Update and LateUpdate each frame,
  // OnDisable, OnDestroy.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  // After routines and delayed calls: tweens and other followers of this frame's changes.
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The app went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}
  // The object was tapped (every component of the tapped object hears it).
  virtual void OnTap() {}

 private:
  friend class engine::EngineAccess;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  size_t registryIndex_ = 0;    // place in the engine's list of live components
};

// A callable held together with its receiver: it does nothing once the receiver is destroyed.
template <class... Args>
class Callback {
 public:
  Callback() = default;
  Callback(Component* receiver, std::function<void(Args...)> call)
      : receiver_(receiver), bound_(receiver != nullptr), call_(std::move(call)) {}
  template <class T>
  Callback(T* receiver, void (T::*method)(Args...))
      : Callback(receiver, [receiver, method](Args... args) { (receiver->*method)(args...); }) {}

  explicit operator bool() const { return call_ && (!bound_ || receiver_); }
  void operator()(Args... args) const {
    if (*this) call_(args...);
  }

 private:
  Ref<Component> receiver_;
  bool bound_ = false;
  std::function<void(Args...)> call_;
};

// ---------------------------------------------------------------------------------------------
// Scenes, templates and object services

// A scene builder creates the scene's objects; components added while it runs wake only when it
// has returned, so references set by the builder are in place in Awake. Templates likewise.
using SceneBuilder = std::function<void()>;
using TemplateBuilder = std::function<GameObject*(GameObject* parent)>;

void RegisterScene(std::string name, SceneBuilder builder);
bool IsSceneRegistered(std::string_view name);
void RegisterTemplate(std::string name, TemplateBuilder builder);
bool IsTemplateRegistered(std::string_view name);

// Replaces the scene at the end of this frame; objects kept across loads stay. An unknown name
// logs one line and changes nothing (the result is false).
bool LoadScene(std::string_view name);
const std::string& ActiveSceneName();

// A new empty object under parent (nullptr: a root of the running scene).
GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
// Builds a registered template under parent; nullptr (and one log line) for an unknown name.
GameObject* Instantiate(std::string_view templateName, GameObject* parent = nullptr);
// Takes effect at the end of the frame, for the object and everything under it.
void Destroy(GameObject* object);
// Makes a root object (or the root above it) survive scene loads.
void DontDestroyOnLoad(GameObject* object);
// The first active object of that name in the scene or among the kept objects.
GameObject* Find(std::string_view name);

// Asks for frames to keep coming (an animation without a timer); the desktop loop otherwise
// sleeps until input or the next due routine, delayed call or tween.
void RequestFrame();
// Safe from any thread: wakes the main loop so that frame services run (network events).
void WakeMainLoop();

// Something polled once per frame before Start and Update (network clients deliver their
// events from it), told of app pause and resume; not polled while the app is paused.
class FrameService {
 public:
  virtual ~FrameService() = default;
  virtual void Service() = 0;
  virtual void OnApplicationPause(bool /*paused*/) {}
};
void AddFrameService(FrameService* service);
void RemoveFrameService(FrameService* service);

// ---------------------------------------------------------------------------------------------
// Time, random numbers, keys

struct Time {
  static float deltaTime();          // scaled seconds of this frame
  static float unscaledDeltaTime();  // real seconds of this frame
  static double time();              // scaled seconds since start
  static double unscaledTime();      // unscaled seconds since start
  static float timeScale();
  static void SetTimeScale(float scale);
  static int64_t frameCount();
  // The frames follow the wall clock (the window). On the virtual clock of a headless run or a
  // test, game time says nothing of how long other work takes, so a result from another thread
  // is waited for when it is due: that keeps a run repeatable.
  static bool followsWallClock();
};

// The shared generator of the game; seedable for repeatable runs.
struct Random {
  static int Range(int lo, int hi);        // [lo, hi); lo when hi <= lo
  static float Range(float lo, float hi);  // [lo, hi]
  static float value();                    // [0, 1]
  static void InitState(uint32_t seed);
};

struct Input {
  // The back key (Escape on a desktop) went down this frame.
  static bool GetBackKeyDown();
};

// The app is in the background (minimised).
bool IsApplicationPaused();

// The engine's log, for lines that help a developer follow the game; the runtime shows them only
// when asked (tarn --verbose).
void DebugLog(std::string_view line);

}  // namespace tarn
