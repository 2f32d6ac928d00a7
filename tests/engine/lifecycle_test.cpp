/*
 * Checks when component hooks run, when destruction takes effect, and how lookup, parenting and
 * placement treat a tree of objects. The tests build objects directly on the fixture's engine and
 * step it with Frames, and several compare the shared log that Recorder fills. Activation and
 * reparenting call their hooks at once, while Start, Update and the effect of Destroy wait for a
 * frame.
 */
#include "fixture.h"

namespace tarn::testing {
namespace {

using Log = std::vector<std::string>;

TEST_F(EngineTest, HooksRunInLifecycleOrder) {
  GameObject* o = CreateObject("o");
  o->AddComponent<Recorder>(&log, "a");
  EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable"}));
  Frames(2);
  EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                      "a.LateUpdate"}));
  log.clear();
  o->SetActive(false);
  // This frame passes while the object is inactive, so it must add neither Update nor LateUpdate
  // to the log.
  Frames(1);
  o->SetActive(true);
  Destroy(o);
  EXPECT_EQ(log, (Log{"a.OnDisable", "a.OnEnable"}));
  Frames(1);
  // Destroy only marks the object, so it still gets one full frame before OnDisable and OnDestroy.
  // Start does not come again after reactivation.
  EXPECT_EQ(log, (Log{"a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate", "a.OnDisable",
                      "a.OnDestroy"}));
}

TEST_F(EngineTest, InactiveObjectWakesOnFirstActivation) {
  GameObject* parent = CreateObject("parent");
  parent->SetActive(false);
  GameObject* child = CreateObject("child", parent);
  child->AddComponent<Recorder>(&log, "c");
  Frames(1);
  EXPECT_TRUE(log.empty());
  // The child was never switched off itself; activating the parent is what wakes it for the first
  // time.
  parent->SetActive(true);
  EXPECT_EQ(log, (Log{"c.Awake", "c.OnEnable"}));
  // Destroying an object that never woke calls no hook of it.
  GameObject* sleeper = CreateObject("sleeper");
  sleeper->SetActive(false);
  sleeper->AddComponent<Recorder>(&log, "s");
  Destroy(sleeper);
  Frames(1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "s.OnDestroy"), 0);
}

// A template's components wake after the whole template is built, so references that the
// builder sets are in place in Awake.
TEST_F(EngineTest, TemplateComponentsWakeAfterTheBuild) {
  struct Pointer : Component {
    Ref<GameObject> target;
    bool sawTarget = false;
    // AddComponent comes before the target is set in the builder below, so an Awake called
    // straight from AddComponent would record false.
    void Awake() override { sawTarget = static_cast<bool>(target); }
  };
  RegisterTemplate("pair", [](GameObject* parent) {
    GameObject* root = CreateObject("pair", parent);
    auto* p = root->AddComponent<Pointer>();
    p->target = CreateObject("target", root);
    return root;
  });
  GameObject* made = Instantiate("pair");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->GetComponent<Pointer>()->sawTarget);
  EXPECT_EQ(made->FindChild("target")->parent(), made);
  EXPECT_EQ(Instantiate("no such template"), nullptr);
}

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  struct Destroyer : Component {
    Ref<GameObject> victim;
    bool stillThereAfterDestroy = false;
    void Update() override {
      if (!victim) return;
      Destroy(victim.get());
      stillThereAfterDestroy = static_cast<bool>(victim);
    }
  };
  GameObject* victim = CreateObject("victim");
  GameObject* child = CreateObject("child", victim);
  // Refs are needed here because the raw pointers dangle after the frame, while a Ref turns false
  // when its object goes. The child's Ref shows that destruction takes the whole subtree.
  Ref<GameObject> victimRef = victim, childRef = child;
  auto* d = CreateObject("d")->AddComponent<Destroyer>();
  d->victim = victim;
  Frames(1);
  EXPECT_TRUE(d->stillThereAfterDestroy);
  EXPECT_FALSE(victimRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(Find("victim"), nullptr);
}

TEST_F(EngineTest, FindSeesOnlyActiveObjects) {
  GameObject* a = CreateObject("a");
  CreateObject("b", a);
  EXPECT_NE(Find("b"), nullptr);
  a->SetActive(false);
  // b is lost to Find through its parent alone, yet FindChild still reaches it below.
  EXPECT_EQ(Find("b"), nullptr);
  EXPECT_EQ(Find("a"), nullptr);
  EXPECT_NE(a->FindChild("b"), nullptr);
}

TEST_F(EngineTest, ReparentingUnderAnInactiveObjectDisables) {
  GameObject* hidden = CreateObject("hidden");
  hidden->SetActive(false);
  GameObject* o = CreateObject("o");
  o->AddComponent<Recorder>(&log, "o");
  o->SetParent(hidden);
  // No frame is run in this test: SetParent itself calls the hook when the effective activity
  // changes.
  EXPECT_EQ(log.back(), "o.OnDisable");
  o->SetParent(nullptr);
  EXPECT_EQ(log.back(), "o.OnEnable");
  // Legal, as o is at the root again. It makes hidden a child of o, so the next call would close a
  // loop.
  hidden->SetParent(o);
  o->SetParent(hidden);  // refused: it would be its own ancestor
  EXPECT_EQ(o->parent(), nullptr);
}

TEST_F(EngineTest, WorldPlacementFollowsTheParentChain) {
  GameObject* p = CreateObject("p");
  p->transform.localPosition = {100, 50, 0};
  p->transform.localScale = {2, 2, 1};
  GameObject* c = CreateObject("c", p);
  c->transform.localPosition = {10, -5, 0};
  // Parent scale applies before the offset: 100 + 2 * 10 = 120 and 50 + 2 * -5 = 40.
  EXPECT_EQ(c->WorldPosition(), (Vector3{120, 40, 0}));
  EXPECT_EQ(c->WorldScale(), (Vector3{2, 2, 1}));
  c->SetWorldPosition({0, 0, 0});
  // The inverse of the sum above: (0 - 100) / 2 = -50 and (0 - 50) / 2 = -25.
  EXPECT_EQ(c->transform.localPosition, (Vector3{-50, -25, 0}));
}

TEST_F(EngineTest, CallbackDoesNothingOnceItsReceiverIsGone) {
  struct Receiver : Component {
    int calls = 0;
    void Hit(int n) { calls += n; }
  };
  GameObject* o = CreateObject("r");
  auto* r = o->AddComponent<Receiver>();
  Callback<int> callback(r, &Receiver::Hit);
  callback(2);
  EXPECT_EQ(r->calls, 2);
  // Destroys without waiting for a frame. From here r dangles, so only the callback may be used.
  engine.DestroyNow(o);
  EXPECT_FALSE(callback);
  callback(3);  // no receiver: nothing happens, nothing crashes
}

}  // namespace
}  // namespace tarn::testing
