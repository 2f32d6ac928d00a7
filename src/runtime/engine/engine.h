// The engine instance behind platform/engine.h: the object tree, the frame loop and its phases,
// the scheduler of routines and delayed calls, scene loading, time and random numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace tarn::engine {

// Writes one line to stderr, prefixed "tarn: "; tests may redirect it.
void LogLine(std::string_view line);
void SetLogSink(std::function<void(std::string_view)> sink);
// Whether the game's debug lines (DebugLog) reach LogLine; off unless tarn runs with --verbose.
void SetDebugLogEnabled(bool enabled);

class Engine {
 public:
  // The newest engine becomes the current one that the free functions of platform/engine.h use.
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  static Engine& Current();

  // One frame: input (inputPhase), frame services, Start of new components, Update, routines and
  // delayed calls that are due, LateUpdate (tweens), end of frame (destroys, scene load).
  void Frame(double unscaledDelta, const std::function<void()>& inputPhase = {});

  // Loads a registered scene at once (start-up); false for an unknown name.
  bool StartScene(std::string_view name);
  // Destroys an object now, as the end of a frame would (test set-up).
  void DestroyNow(GameObject* object);

  // Input of the current frame, set in the input phase. What is drawn over the game and closes on
  // the back key (a full-screen advert, as on a phone) takes the key first: the taker answers
  // true when it did, and the game then never sees that press.
  void PressBackKey() {
    if (!backKeyTaker_ || !backKeyTaker_()) backKeyDown_ = true;
  }
  bool BackKeyDown() const { return backKeyDown_; }
  void SetBackKeyTaker(std::function<bool()> taker) { backKeyTaker_ = std::move(taker); }
  void SetApplicationPaused(bool paused);
  bool ApplicationPaused() const { return paused_; }

  // The scene's roots, then the objects kept across loads.
  std::vector<GameObject*> Roots() const;
  const std::string& SceneName() const { return sceneName_; }

  // For a loop that sleeps when nothing moves: whether the next frame must come at once, and
  // otherwise the unscaled time at which something is due (infinity when nothing is).
  bool NeedsFrameSoon() const;
  double NextDueUnscaledTime() const;
  // The current engine's waker is called from other threads (WakeMainLoop), so it is guarded.
  void SetWaker(std::function<void()> waker);
  // Safe from any thread: calls the current engine's waker; with no engine it does nothing (it
  // never makes one, and never reaches an engine being destroyed).
  static void WakeCurrent();
  void RequestFrame() { frameRequested_ = true; }
  // A frame by that unscaled time at the latest; like RequestFrame, asked again every frame.
  void RequestFrameBy(double unscaledTime) { frameDueBy_ = std::min(frameDueBy_, unscaledTime); }

  // Used by the object model and the free functions.
  bool RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(std::string_view name) const;
  // The registered scene names, in byte order.
  std::vector<std::string> SceneNames() const;
  void RegisterTemplate(std::string name, TemplateBuilder builder);
  bool HasTemplate(std::string_view name) const {
    return templates_.find(name) != templates_.end();
  }
  bool QueueSceneLoad(std::string_view name);
  GameObject* Create(std::string name, GameObject* parent);
  GameObject* Instantiate(std::string_view templateName, GameObject* parent);
  void QueueDestroy(GameObject* object);
  void Keep(GameObject* object);
  GameObject* Find(std::string_view name) const;
  void AddService(FrameService* service);
  void RemoveService(FrameService* service);

  void OnComponentAttached(Component* component);
  void OnActivationChanged(GameObject* object, bool wasActive);
  void Reparent(GameObject* object, GameObject* newParent);

  RoutineId Start(Component* owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(Component* owner);
  void Schedule(Component* owner, std::string name, double delay, double repeatRate,
                std::function<void()> call);
  void Cancel(Component* owner, std::string_view name);
  void CancelAll(Component* owner);
  bool IsScheduled(const Component* owner, std::string_view name) const;

  // Time.
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  int64_t frameCount() const { return frameCount_; }
  bool followsWallClock() const { return wallClock_; }
  void SetFollowsWallClock(bool follows) { wallClock_ = follows; }

  std::mt19937& random() { return random_; }
  void Seed(uint32_t seed) { random_.seed(seed); }

 private:
  struct RoutineEntry;
  struct DelayedCall;

  void RunStarts();
  void RunUpdates(bool late);
  void RunRoutines();
  void RunDelayedCalls();
  void EndOfFrame();
  void LoadPendingScene();
  void BuildBatch(const std::function<void()>& build);
  void Wakeup(GameObject* object);
  void WakeComponent(Component* component);
  void Deactivate(GameObject* object);
  void ForgetComponent(Component* component);
  bool StepRoutine(RoutineEntry& entry);
  bool WaitIsOver(const Routine::promise_type& promise) const;
  std::vector<std::unique_ptr<GameObject>>& OwnerList(GameObject* object);

  std::vector<std::unique_ptr<GameObject>> sceneRoots_;
  std::vector<std::unique_ptr<GameObject>> keptRoots_;
  std::vector<Component*> components_;  // live components in creation order; holes are null
  bool componentHoles_ = false;
  std::vector<Ref<Component>> pendingStart_;
  int buildDepth_ = 0;
  std::vector<Ref<Component>> pendingAwake_;
  std::vector<Ref<GameObject>> pendingDestroy_;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  uint64_t nextRoutineId_ = 1;
  std::vector<std::unique_ptr<DelayedCall>> delayedCalls_;
  uint64_t nextCallSequence_ = 1;

  std::map<std::string, SceneBuilder, std::less<>> scenes_;
  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  std::string sceneName_;
  std::string pendingScene_;
  std::vector<FrameService*> services_;

  double time_ = 0, unscaledTime_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
  int64_t frameCount_ = 0;
  bool wallClock_ = false;
  bool backKeyDown_ = false;
  std::function<bool()> backKeyTaker_;
  bool paused_ = false;
  bool frameRequested_ = false;
  double frameDueBy_ = std::numeric_limits<double>::infinity();
  bool inFrame_ = false;
  std::function<void()> waker_;  // guarded by the engines' wake mutex
  std::mt19937 random_{5489u};
  Engine* previous_ = nullptr;
};

// The private parts of the object model that only the engine touches.
class EngineAccess {
 public:
  static GameObject* NewObject(std::string name) { return new GameObject(std::move(name)); }
  static void Unanchor(Object& object) { *object.anchor_ = nullptr; }
  static std::vector<std::unique_ptr<GameObject>>& Children(GameObject& o) { return o.children_; }
  static void SetParentField(GameObject& o, GameObject* parent) { o.parent_ = parent; }
  static bool& DestroyPending(GameObject& o) { return o.destroyPending_; }
  static bool& Kept(GameObject& o) { return o.keptAcrossLoads_; }
  static bool& Awoken(Component& c) { return c.awoken_; }
  static bool& Started(Component& c) { return c.started_; }
  static bool& EnabledCalled(Component& c) { return c.enabledCalled_; }
  static size_t& RegistryIndex(Component& c) { return c.registryIndex_; }
  static void SetOwner(Component& c, GameObject* o) { c.gameObject_ = o; }
  static Routine::Handle Release(Routine& r) { return std::exchange(r.handle_, {}); }
};

}  // namespace tarn::engine
