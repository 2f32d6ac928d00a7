/*
 * Runs the object tree of a game and the frame that drives it. Frame advances the clocks and then
 * goes through its phases in a fixed order. The hooks called there may create, destroy or stop
 * objects and routines, so the loops walk copies made of Refs, or stop at a count taken
 * beforehand, and ended routines and calls are marked first and swept later. Destroys and scene
 * changes queued during a frame wait for EndOfFrame. Scenes and templates are built through
 * BuildBatch, which holds Awake back until the tree is whole.
 */
#include "runtime/engine/engine.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace tarn::engine {
namespace {

// Clock comparisons allow for the rounding of single-precision delays summed in doubles, so that
// a wait of k frames' worth of time ends on the k-th frame and not one later.
constexpr double kTimeEpsilon = 1e-6;
constexpr double kNever = std::numeric_limits<double>::infinity();

Engine* current = nullptr;
// Held by other threads' wakers while they read `current` and call its waker, and by the main
// thread while it changes either; the main thread, the only writer, reads `current` without it.
std::mutex wakeMutex;

// A static inside a function is made on first use, so a line logged while other statics are still
// being set up finds it ready.
std::function<void(std::string_view)>& LogSink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

bool debugLogEnabled = false;

// The components of an object and its descendants, in scene order; only the parts that are
// active in the hierarchy when activeOnly is set.
void CollectComponents(GameObject* object, bool activeOnly, std::vector<Ref<Component>>& out) {
  // An inactive object hides its whole subtree, so the descent stops here. The ancestors of the
  // starting object are not looked at; the caller has to know that they are active.
  if (activeOnly && !object->activeSelf()) return;
  for (const auto& c : object->components()) out.emplace_back(c.get());
  for (size_t i = 0; i < object->childCount(); ++i)
    CollectComponents(object->GetChild(i), activeOnly, out);
}

void CollectObjects(GameObject* object, std::vector<GameObject*>& out) {
  out.push_back(object);
  for (size_t i = 0; i < object->childCount(); ++i) CollectObjects(object->GetChild(i), out);
}

}  // namespace

void LogLine(std::string_view line) {
  // A sink takes the place of stderr and gets the line without the prefix.
  if (LogSink()) {
    LogSink()(line);
    return;
  }
  std::fprintf(stderr, "tarn: %.*s\n", static_cast<int>(line.size()), line.data());
}

void SetLogSink(std::function<void(std::string_view)> sink) {
  LogSink() = std::move(sink);
}

void SetDebugLogEnabled(bool enabled) {
  debugLogEnabled = enabled;
}

// One started routine; the entry owns the outermost coroutine frame and destroys it with itself.
// Stopping only sets stopped, because the request may come from inside the routine's own resume.
// Sweeps leave an entry alone while running is set, so the frame outlives that resume.
struct Engine::RoutineEntry {
  uint64_t id = 0;
  Component* owner = nullptr;
  Routine::Handle handle;
  int64_t lastStepFrame = 0;
  bool running = false;
  bool stopped = false;

  ~RoutineEntry() {
    if (handle) handle.destroy();
  }
  // The wait that counts is that of the deepest child: if A awaits B and B waits two seconds, this
  // gives B's promise.
  Routine::promise_type& Innermost() const {
    Routine::Handle h = handle;
    while (h.promise().wait == Routine::promise_type::Wait::Child && h.promise().child)
      h = h.promise().child;
    return h.promise();
  }
};

struct Engine::DelayedCall {
  Component* owner = nullptr;
  std::string name;
  double due = 0;
  double repeatRate = -1;  // negative: once
  std::function<void()> call;
  // Settles the order of calls due at the same time, and tells calls armed during the current
  // RunDelayedCalls from earlier ones.
  uint64_t sequence = 0;
  bool cancelled = false;
};

// Remembers the engine it displaces, which the destructor puts back; nested engines must therefore
// be destroyed newest first.
Engine::Engine() : previous_(current) {
  std::lock_guard lock(wakeMutex);
  current = this;
}

Engine::~Engine() {
  while (!sceneRoots_.empty()) DestroyNow(sceneRoots_.back().get());
  while (!keptRoots_.empty()) DestroyNow(keptRoots_.back().get());
  // Drops the routines still listed, and their coroutine frames with them, once the objects they
  // belonged to are gone.
  routines_.clear();
  // Last, so that a wake that comes while the scene is torn down still finds this engine whole.
  std::lock_guard lock(wakeMutex);
  current = previous_;
}

Engine& Engine::Current() {
  // Code that runs without a runtime (plain unit tests) still gets a working engine.
  if (!current) new Engine();
  // The constructor has set current, so a newly made engine needs no assignment above.
  return *current;
}

// --- The frame --------------------------------------------------------------------------------

void Engine::Frame(double unscaledDelta, const std::function<void()>& inputPhase) {
  inFrame_ = true;
  ++frameCount_;
  // Cleared before the phases run, so that a request made during this frame counts towards the
  // next one.
  frameRequested_ = false;
  frameDueBy_ = kNever;
  unscaledDeltaTime_ = static_cast<float>(unscaledDelta);
  unscaledTime_ += unscaledDelta;
  // With a time scale of 0.5 a frame of 0.02 s moves time_ by 0.01 and unscaledTime_ by 0.02.
  // While paused, time_ stands still and unscaledTime_ goes on.
  deltaTime_ = paused_ ? 0.0f : static_cast<float>(unscaledDelta * timeScale_);
  time_ += deltaTime_;

  if (inputPhase) inputPhase();
  // A suspended app hears nothing: what the services received meanwhile (kept by their I/O
  // threads) reaches the game on the first frame after it comes back.
  if (!paused_) {
    // Walks a copy, since a service may add or remove services; the search leaves out one that an
    // earlier service has just removed.
    for (FrameService* service : std::vector<FrameService*>(services_))
      if (std::find(services_.begin(), services_.end(), service) != services_.end())
        service->Service();
    // Before the updates, which pass over components that have not started: a new component thus
    // gets Start and its first Update in the same frame.
    RunStarts();
    RunUpdates(false);
    RunRoutines();
    RunDelayedCalls();
    RunUpdates(true);
  }
  // Runs while paused too, so queued destroys and scene loads are still carried out.
  EndOfFrame();
  backKeyDown_ = false;
  inFrame_ = false;
}

void Engine::RunStarts() {
  // Taken out of the member first: components attached by a Start hook land in the emptied list
  // and wait for the next frame. Those not yet awake, or disabled, go back into it until they are
  // ready.
  std::vector<Ref<Component>> waiting = std::move(pendingStart_);
  pendingStart_.clear();
  for (const Ref<Component>& ref : waiting) {
    Component* c = ref.get();
    if (!c || EngineAccess::Started(*c)) continue;
    if (EngineAccess::Awoken(*c) && c->isActiveAndEnabled()) {
      // Set before the call, so nothing here touches the component after its own code has run.
      EngineAccess::Started(*c) = true;
      c->Start();
    } else {
      pendingStart_.push_back(ref);
    }
  }
}

void Engine::RunUpdates(bool late) {
  // The count is fixed at the start, so components attached during the pass are left for the next
  // one. Indexing stays valid when the vector grows, and a component destroyed meanwhile has left
  // a null in its place.
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c || !EngineAccess::Started(*c) || !c->isActiveAndEnabled()) continue;
    if (late)
      c->LateUpdate();
    else
      c->Update();
  }
}

void Engine::EndOfFrame() {
  // Repeats until nothing is queued, because an OnDestroy hook may queue further objects.
  while (!pendingDestroy_.empty()) {
    std::vector<Ref<GameObject>> batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (const Ref<GameObject>& ref : batch)
      if (GameObject* o = ref.get()) DestroyNow(o);
  }
  if (!pendingScene_.empty()) LoadPendingScene();
  // Holes are closed only here, when no update pass is walking the list. [A, null, C] becomes [A,
  // C], and C's stored index goes from 2 to 1; ForgetComponent relies on that index.
  if (componentHoles_) {
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i)
      EngineAccess::RegistryIndex(*components_[i]) = i;
    componentHoles_ = false;
  }
}

// --- Scenes -----------------------------------------------------------------------------------

bool Engine::RegisterScene(std::string name, SceneBuilder builder) {
  // A name registered before gets the new builder, and the answer is then false.
  return scenes_.insert_or_assign(std::move(name), std::move(builder)).second;
}

bool Engine::HasScene(std::string_view name) const {
  return scenes_.find(name) != scenes_.end();
}

std::vector<std::string> Engine::SceneNames() const {
  std::vector<std::string> names;
  for (const auto& [name, builder] : scenes_) names.push_back(name);
  return names;
}

void Engine::RegisterTemplate(std::string name, TemplateBuilder builder) {
  templates_.insert_or_assign(std::move(name), std::move(builder));
}

bool Engine::QueueSceneLoad(std::string_view name) {
  if (!HasScene(name)) {
    LogLine("no scene named \"" + std::string(name) + "\" is registered; staying in \"" +
            sceneName_ + "\"");
    return false;
  }
  // Only noted here: the code that asked finishes in the old scene, and a later request in the
  // same frame replaces this one.
  pendingScene_ = std::string(name);
  return true;
}

bool Engine::StartScene(std::string_view name) {
  if (!QueueSceneLoad(name)) return false;
  LoadPendingScene();
  return true;
}

void Engine::LoadPendingScene() {
  // Emptied before any hook runs, so that a load queued by an OnDestroy hook or by the builder
  // itself is kept for the next end of frame.
  const std::string name = std::exchange(pendingScene_, std::string());
  std::vector<Ref<GameObject>> old;
  // Held as Refs, since the hooks of one root may destroy another. Kept roots are in a list of
  // their own and survive the load.
  for (const auto& root : sceneRoots_) old.emplace_back(root.get());
  for (const Ref<GameObject>& root : old)
    if (GameObject* o = root.get()) DestroyNow(o);
  sceneName_ = name;
  // The lookup cannot miss: QueueSceneLoad lets only registered names through, and scenes are
  // never removed.
  const SceneBuilder builder = scenes_.find(name)->second;  // a copy: the builder may register
  BuildBatch(builder);
}

void Engine::BuildBatch(const std::function<void()>& build) {
  // Builds may nest. A scene builder that instantiates a template takes the depth from 1 to 2 and
  // back to 1; the inner call returns without waking anything, and the outermost one wakes all of
  // them in the order they were attached. Awake can thus look up objects built after its own.
  ++buildDepth_;
  build();
  if (--buildDepth_ > 0) return;
  std::vector<Ref<Component>> waiting = std::move(pendingAwake_);
  pendingAwake_.clear();
  // Components on inactive objects are passed over here; Wakeup wakes them when their object first
  // becomes active.
  for (const Ref<Component>& ref : waiting)
    if (Component* c = ref.get(); c && c->gameObject()->activeInHierarchy()) WakeComponent(c);
}

// --- Objects ----------------------------------------------------------------------------------

GameObject* Engine::Create(std::string name, GameObject* parent) {
  std::unique_ptr<GameObject> object(EngineAccess::NewObject(std::move(name)));
  GameObject* raw = object.get();
  EngineAccess::SetParentField(*raw, parent);
  (parent ? EngineAccess::Children(*parent) : sceneRoots_).push_back(std::move(object));
  return raw;
}

GameObject* Engine::Instantiate(std::string_view templateName, GameObject* parent) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) {
    LogLine("no template named \"" + std::string(templateName) + "\" is registered");
    return nullptr;
  }
  // A copy, because the builder may register a template under its own name and so replace the
  // stored one.
  const TemplateBuilder builder = it->second;
  GameObject* made = nullptr;
  BuildBatch([&] { made = builder(parent); });
  return made;
}

void Engine::QueueDestroy(GameObject* object) {
  // An object already queued is not queued again.
  if (!object || EngineAccess::DestroyPending(*object)) return;
  EngineAccess::DestroyPending(*object) = true;
  pendingDestroy_.emplace_back(object);
}

std::vector<std::unique_ptr<GameObject>>& Engine::OwnerList(GameObject* object) {
  // The parent is asked first because the kept flag tells only which root list holds an object; a
  // child is owned by its parent either way.
  if (GameObject* parent = object->parent()) return EngineAccess::Children(*parent);
  return EngineAccess::Kept(*object) ? keptRoots_ : sceneRoots_;
}

// Works in stages over the whole subtree: OnDisable everywhere, then OnDestroy everywhere, then
// routines and calls are ended, Refs cut and the memory freed. Every hook thus still finds the
// whole subtree in place, and Refs to it still hold.
void Engine::DestroyNow(GameObject* object) {
  if (!object) return;
  std::vector<Ref<Component>> components;
  CollectComponents(object, false, components);
  if (object->activeInHierarchy()) {
    for (const Ref<Component>& ref : components)
      if (Component* c = ref.get(); c && EngineAccess::EnabledCalled(*c)) {
        EngineAccess::EnabledCalled(*c) = false;
        c->OnDisable();
      }
  }
  // OnDestroy is the counterpart of Awake: a component that never woke does not get it.
  for (const Ref<Component>& ref : components)
    if (Component* c = ref.get(); c && EngineAccess::Awoken(*c)) c->OnDestroy();

  // Collected again: the hooks above may have added components or children.
  components.clear();
  CollectComponents(object, false, components);
  std::vector<GameObject*> objects;
  CollectObjects(object, objects);
  for (const Ref<Component>& ref : components) {
    Component* c = ref.get();
    if (!c) continue;
    StopAll(c);
    CancelAll(c);
    ForgetComponent(c);
  }
  // A routine that caused this destruction is still inside its resume; its entry stays, marked as
  // stopped, for a later sweep.
  std::erase_if(routines_, [](const auto& r) { return r->stopped && !r->running; });
  std::erase_if(delayedCalls_, [](const auto& d) { return d->cancelled; });
  for (const Ref<Component>& ref : components)
    if (Component* c = ref.get()) EngineAccess::Unanchor(*c);
  for (GameObject* o : objects) EngineAccess::Unanchor(*o);

  // Looked up only now, because a hook may have moved the object to another parent or root list.
  auto& owner = OwnerList(object);
  auto it =
      std::find_if(owner.begin(), owner.end(), [&](const auto& p) { return p.get() == object; });
  if (it != owner.end()) {
    // Taken out of the list before it is freed, so the destructors run when the list is whole
    // again.
    std::unique_ptr<GameObject> doomed = std::move(*it);
    owner.erase(it);
  }
}

void Engine::ForgetComponent(Component* component) {
  size_t& index = EngineAccess::RegistryIndex(*component);
  // Leaves a hole instead of erasing, since an update pass may be walking the list by index. The
  // comparison makes sure that the slot still belongs to this component.
  if (index < components_.size() && components_[index] == component) {
    components_[index] = nullptr;
    componentHoles_ = true;
  }
}

void Engine::Keep(GameObject* object) {
  while (object && object->parent()) object = object->parent();
  if (!object || EngineAccess::Kept(*object)) return;
  auto it = std::find_if(sceneRoots_.begin(), sceneRoots_.end(),
                         [&](const auto& p) { return p.get() == object; });
  if (it == sceneRoots_.end()) return;
  keptRoots_.push_back(std::move(*it));
  sceneRoots_.erase(it);
  EngineAccess::Kept(*object) = true;
}

// Searches depth first in scene order, the scene's roots before the kept ones. An inactive object
// is passed over with everything under it.
GameObject* Engine::Find(std::string_view name) const {
  GameObject* found = nullptr;
  auto search = [&](const std::vector<std::unique_ptr<GameObject>>& roots) {
    for (const auto& root : roots) {
      std::vector<GameObject*> stack{root.get()};
      while (!stack.empty() && !found) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf()) continue;
        if (o->name() == name) {
          found = o;
          break;
        }
        // Pushed in reverse so that the first child is popped first: for children A and B the
        // stack gets B, then A, and A's subtree is searched before B.
        for (size_t i = o->childCount(); i-- > 0;) stack.push_back(o->GetChild(i));
      }
      if (found) return;
    }
  };
  search(sceneRoots_);
  if (!found) search(keptRoots_);
  return found;
}

std::vector<GameObject*> Engine::Roots() const {
  std::vector<GameObject*> roots;
  for (const auto& r : sceneRoots_) roots.push_back(r.get());
  for (const auto& r : keptRoots_) roots.push_back(r.get());
  return roots;
}

void Engine::Reparent(GameObject* object, GameObject* newParent) {
  // Under itself or its own descendant the object would own itself and hang from no root.
  if (newParent == object || (newParent && newParent->IsChildOf(object))) {
    LogLine("refused to move \"" + object->name() + "\" under itself");
    return;
  }
  // Taken before the move, since being active depends on the parents, which are about to change.
  const bool wasActive = object->activeInHierarchy();
  auto& from = OwnerList(object);
  auto it =
      std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == object; });
  std::unique_ptr<GameObject> moving = std::move(*it);
  from.erase(it);
  // Cleared only after OwnerList has read it. A kept root moved to no parent becomes an ordinary
  // scene root and goes with the next load; under a parent, its life follows that parent's root.
  EngineAccess::Kept(*object) = false;
  EngineAccess::SetParentField(*object, newParent);
  (newParent ? EngineAccess::Children(*newParent) : sceneRoots_).push_back(std::move(moving));
  OnActivationChanged(object, wasActive);
}

// --- Lifecycle --------------------------------------------------------------------------------

void Engine::OnComponentAttached(Component* component) {
  // The index is the slot that the next line fills, so it has to be read before the push.
  EngineAccess::RegistryIndex(*component) = components_.size();
  components_.push_back(component);
  pendingStart_.emplace_back(component);
  if (buildDepth_ > 0) {
    // BuildBatch wakes it when the outermost build ends.
    pendingAwake_.emplace_back(component);
    return;
  }
  if (component->gameObject()->activeInHierarchy()) WakeComponent(component);
}

// Awake once, then OnEnable if the component is enabled and its object still active.
void Engine::WakeComponent(Component* c) {
  // Both flags are set before their hooks, so an Awake that switches its object off and on again
  // brings neither a second Awake nor a second OnEnable.
  if (!EngineAccess::Awoken(*c)) {
    EngineAccess::Awoken(*c) = true;
    c->Awake();
  }
  if (c->enabled() && c->gameObject()->activeInHierarchy() && !EngineAccess::EnabledCalled(*c)) {
    EngineAccess::EnabledCalled(*c) = true;
    c->OnEnable();
  }
}

void Engine::OnActivationChanged(GameObject* object, bool wasActive) {
  const bool nowActive = object->activeInHierarchy();
  // What counts is the state in the whole hierarchy: switching on a child of an inactive parent
  // changes nothing here.
  if (nowActive == wasActive) return;
  if (nowActive)
    Wakeup(object);
  else
    Deactivate(object);
}

void Engine::Wakeup(GameObject* object) {
  std::vector<Ref<Component>> components;
  CollectComponents(object, true, components);
  for (const Ref<Component>& ref : components) {
    Component* c = ref.get();
    // Checked again for each one, since the hook of an earlier component may have switched this
    // object off.
    if (!c || !c->gameObject()->activeInHierarchy()) continue;
    // Components of a template or scene being built wake when the build is over.
    if (!EngineAccess::Awoken(*c) && buildDepth_ > 0) continue;
    WakeComponent(c);
  }
}

void Engine::Deactivate(GameObject* object) {
  std::vector<Ref<Component>> components;
  CollectComponents(object, false, components);
  for (const Ref<Component>& ref : components) {
    Component* c = ref.get();
    if (!c) continue;
    // Routines and delayed calls are ended, not suspended; activating the object again does not
    // bring them back.
    StopAll(c);
    CancelAll(c);
    if (EngineAccess::EnabledCalled(*c)) {
      EngineAccess::EnabledCalled(*c) = false;
      c->OnDisable();
    }
  }
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  for (FrameService* service : std::vector<FrameService*>(services_))
    service->OnApplicationPause(paused);
  // Collected first, because a callback may attach components and make components_ grow while it
  // is being walked.
  std::vector<Ref<Component>> listeners;
  for (Component* c : components_)
    if (c && EngineAccess::Awoken(*c)) listeners.emplace_back(c);
  for (const Ref<Component>& ref : listeners)
    if (Component* c = ref.get(); c && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
}

void Engine::AddService(FrameService* service) {
  // A service added twice is still served once a frame.
  if (std::find(services_.begin(), services_.end(), service) == services_.end())
    services_.push_back(service);
}

void Engine::RemoveService(FrameService* service) {
  std::erase(services_, service);
}

// --- Routines ---------------------------------------------------------------------------------

RoutineId Engine::Start(Component* owner, Routine routine) {
  // Takes the coroutine over from the Routine object, so each way out from here must either
  // destroy the handle or give it to an entry.
  Routine::Handle handle = EngineAccess::Release(routine);
  if (!handle) return {};
  if (!owner->gameObject()->activeInHierarchy()) {
    handle.destroy();
    LogLine("a routine cannot start on the inactive object \"" + owner->name() + "\"");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->owner = owner;
  entry->handle = handle;
  entry->lastStepFrame = frameCount_ - 1;  // the first step runs now
  RoutineEntry* raw = entry.get();
  routines_.push_back(std::move(entry));
  // Copied before the step, because the entry of a routine that finishes at once may be erased
  // below.
  const RoutineId id{raw->id};
  // Within a frame the sweep is left to RunRoutines, which walks the list by index up to a fixed
  // count and would overrun a shortened one.
  if (!StepRoutine(*raw) && !inFrame_)
    std::erase_if(routines_, [](const auto& r) { return r->stopped && !r->running; });
  return id;
}

bool Engine::WaitIsOver(const Routine::promise_type& promise) const {
  using Wait = Routine::promise_type::Wait;
  switch (promise.wait) {
    case Wait::None:
    case Wait::Frame:
      return true;
    case Wait::Seconds:
      // Measured in scaled time, so this wait stands still at a time scale of 0, while a Realtime
      // wait goes on.
      return time_ + kTimeEpsilon >= promise.until;
    case Wait::Realtime:
      return unscaledTime_ + kTimeEpsilon >= promise.until;
    case Wait::Until:
      // A missing predicate counts as fulfilled.
      return !promise.predicate || promise.predicate();
    case Wait::Child:
      return false;
  }
  return false;
}

// Resumes the routine if its wait is over; false once it has finished or been stopped.
bool Engine::StepRoutine(RoutineEntry& entry) {
  if (entry.stopped) return false;
  if (entry.lastStepFrame >= frameCount_) return true;  // every wait lasts into the next frame
  Routine::Handle h = entry.handle;
  while (h.promise().wait == Routine::promise_type::Wait::Child && h.promise().child)
    h = h.promise().child;
  if (!WaitIsOver(h.promise())) return true;
  entry.running = true;
  // Cleared before the resume, because the coroutine sets its next wait while it runs; clearing
  // afterwards would wipe that out.
  h.promise().wait = Routine::promise_type::Wait::None;
  h.promise().predicate = nullptr;
  h.resume();
  // A finished child hands control back to the routine that awaited it, in the same frame.
  while (!entry.stopped && h.done() && h != entry.handle) {
    Routine::Handle parent = h.promise().parent;
    parent.promise().wait = Routine::promise_type::Wait::None;
    parent.promise().child = {};
    parent.resume();
    h = parent;
  }
  entry.running = false;
  // A routine started in frame 7 enters with 6, takes its first step at once and leaves with 7;
  // RunRoutines next steps it in frame 8.
  entry.lastStepFrame = frameCount_;
  if (entry.handle.done()) entry.stopped = true;
  return !entry.stopped;
}

void Engine::RunRoutines() {
  // Routines started during the pass have already taken their first step in Start, so they need no
  // turn here.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineEntry* entry = routines_[i].get();
    if (!entry->stopped) StepRoutine(*entry);
  }
  std::erase_if(routines_, [](const auto& r) { return r->stopped && !r->running; });
}

void Engine::Stop(RoutineId id) {
  for (auto& r : routines_)
    if (r->id == id.value) r->stopped = true;
}

void Engine::StopAll(Component* owner) {
  for (auto& r : routines_)
    if (r->owner == owner) r->stopped = true;
}

// --- Delayed calls ----------------------------------------------------------------------------

void Engine::Schedule(Component* owner, std::string name, double delay, double repeatRate,
                      std::function<void()> call) {
  auto entry = std::make_unique<DelayedCall>();
  entry->owner = owner;
  entry->name = std::move(name);
  // Due times are in scaled time, and a negative delay counts as 0. Armed at time 10 with a delay
  // of 2 and a rate of 0.5, a call is due at 12, 12.5, 13 and so on.
  entry->due = time_ + std::max(0.0, delay);
  entry->repeatRate = repeatRate;
  entry->call = std::move(call);
  entry->sequence = nextCallSequence_++;
  delayedCalls_.push_back(std::move(entry));
}

void Engine::RunDelayedCalls() {
  // Calls armed during this phase wait for a later frame; repeating ones catch up with time.
  const uint64_t armedBefore = nextCallSequence_;
  for (;;) {
    DelayedCall* next = nullptr;
    // Searched afresh after each call, as that call may have cancelled others. The earliest due
    // goes first, and among equals the one armed first.
    for (const auto& d : delayedCalls_) {
      if (d->cancelled || d->sequence >= armedBefore || d->due > time_ + kTimeEpsilon) continue;
      if (!next || d->due < next->due || (d->due == next->due && d->sequence < next->sequence))
        next = d.get();
    }
    if (!next) break;
    // Deactivate cancels what is armed at that moment; this catches a call armed while its object
    // was already inactive.
    if (!next->owner->gameObject()->activeInHierarchy()) {
      next->cancelled = true;
      continue;
    }
    // Adding the rate to the due time, not to the present, keeps the beat: with a rate of 0.1, due
    // at 1.0 and the clock at 1.35, the call runs four times and is next due at 1.4. A zero rate
    // moves the due time just past the window tested above, or this loop would never end.
    if (next->repeatRate < 0)
      next->cancelled = true;
    else if (next->repeatRate > 0)
      next->due += next->repeatRate;
    else
      next->due = time_ + 2 * kTimeEpsilon;         // a zero rate repeats once a frame
    const std::function<void()> call = next->call;  // the call may cancel its own entry
    call();
  }
  std::erase_if(delayedCalls_, [](const auto& d) { return d->cancelled; });
}

void Engine::Cancel(Component* owner, std::string_view name) {
  for (auto& d : delayedCalls_)
    if (d->owner == owner && d->name == name) d->cancelled = true;
}

void Engine::CancelAll(Component* owner) {
  for (auto& d : delayedCalls_)
    if (d->owner == owner) d->cancelled = true;
}

bool Engine::IsScheduled(const Component* owner, std::string_view name) const {
  return std::any_of(delayedCalls_.begin(), delayedCalls_.end(), [&](const auto& d) {
    return !d->cancelled && d->owner == owner && d->name == name;
  });
}

// --- Idle support -----------------------------------------------------------------------------

bool Engine::NeedsFrameSoon() const {
  if (frameRequested_ || !pendingDestroy_.empty() || !pendingScene_.empty()) return true;
  // Components that cannot start yet are not counted; one on an inactive object would otherwise
  // keep the loop from ever sleeping.
  for (const Ref<Component>& ref : pendingStart_)
    if (Component* c = ref.get(); c && c->isActiveAndEnabled()) return true;
  using Wait = Routine::promise_type::Wait;
  for (const auto& r : routines_) {
    if (r->stopped) continue;
    const Wait wait = r->Innermost().wait;
    // A predicate has no due time, so it must be polled each frame. Timed waits are left to
    // NextDueUnscaledTime.
    if (wait == Wait::Frame || wait == Wait::Until || wait == Wait::None) return true;
  }
  return false;
}

double Engine::NextDueUnscaledTime() const {
  if (paused_) return kNever;  // nothing timed runs in the background
  // Turns a scaled due time into an unscaled one: at time 10 with a scale of 0.5, something due at
  // 12 is 4 unscaled seconds away. At a scale of 0 it never comes due.
  auto fromScaled = [&](double due) {
    if (timeScale_ <= 0) return kNever;
    return unscaledTime_ + std::max(0.0, due - time_) / timeScale_;
  };
  double next = frameDueBy_;
  using Wait = Routine::promise_type::Wait;
  for (const auto& r : routines_) {
    if (r->stopped) continue;
    const auto& promise = r->Innermost();
    if (promise.wait == Wait::Seconds) next = std::min(next, fromScaled(promise.until));
    if (promise.wait == Wait::Realtime) next = std::min(next, promise.until);
  }
  for (const auto& d : delayedCalls_)
    if (!d->cancelled) next = std::min(next, fromScaled(d->due));
  return next;
}

void Engine::SetWaker(std::function<void()> waker) {
  std::lock_guard lock(wakeMutex);
  waker_ = std::move(waker);
}

void Engine::WakeCurrent() {
  std::lock_guard lock(wakeMutex);
  // Runs with the mutex held, so a waker must not set a waker or make or destroy an engine: those
  // take the same mutex, which cannot be locked twice by one thread.
  if (current && current->waker_) current->waker_();
}

}  // namespace tarn::engine

namespace tarn {

void DebugLog(std::string_view line) {
  if (engine::debugLogEnabled) engine::LogLine(line);
}

}  // namespace tarn
