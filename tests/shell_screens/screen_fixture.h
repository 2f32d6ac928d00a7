// The game's own scenes on a fresh engine, with the real store, house ads, a recording audio
// device and a headless device; taps are hit-tested as a player's are.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/fixture.h"
#include "platform/adverts.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/storage.h"
#include "profile/local_storage.h"
#include "runtime/ads/house_ads.h"
#include "runtime/engine/services.h"
#include "runtime/headless/headless_device.h"
#include "runtime/headless/recording_audio.h"
#include "runtime/ui/ui_system.h"
#include "scenes/register.h"
#include "shell/cv_admob_ad.h"
#include "shell/store_fixture.h"

namespace tarn::testing {

class ScreenTest : public EngineTest {
 protected:
  static constexpr double kFill = 1.0;

  ScreenTest() {
    engine::SetResourceRoots(engine::DefaultResourceRoots(""));
    ProcessStore();
    LocalStorage::Instance().DeleteAll();
    InstallAdverts(&sdk);
    InstallAudio(&audio);
    InstallDevice(&device);
    ui::UiSystem::Shared().CloseAllAlerts();
    scenes::RegisterGameScenes();
  }
  ~ScreenTest() override {
    InstallDevice(nullptr);
    InstallAudio(nullptr);
  }
  void TearDown() override {
    // The long-lived objects go before this test's SDK does.
    for (GameObject* root : engine.Roots()) engine.DestroyNow(root);
    InstallAdverts(nullptr);
  }

  void Start(std::string_view scene) {
    ASSERT_TRUE(engine.StartScene(scene));
    Frames(1);
  }

  // The first object (active or not) at the end of a path of names, each below the one before
  // ("a/b").
  GameObject* At(std::string_view path) const {
    GameObject* found = nullptr;
    for (size_t from = 0; from <= path.size();) {
      const size_t slash = std::min(path.find('/', from), path.size());
      const std::string_view name = path.substr(from, slash - from);
      if (found) {
        found = Below(found, name);
      } else {
        for (GameObject* root : engine.Roots()) {
          found = root->name() == name ? root : Below(root, name);
          if (found) break;
        }
      }
      if (!found) return nullptr;
      from = slash + 1;
    }
    return found;
  }
  template <class T>
  T* Get(std::string_view path) const {
    GameObject* o = At(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // A tap at the centre of the object's tap area, then the rest of that frame.
  void Tap(std::string_view path) {
    GameObject* o = At(path);
    ASSERT_NE(o, nullptr) << path;
    const auto* area = o->GetComponent<BoxCollider>();
    ASSERT_NE(area, nullptr) << path;
    const Vector3 at = o->WorldPosition();
    const Vector2 point{at.x + area->center.x, at.y + area->center.y};
    ASSERT_EQ(ui::UiSystem::Shared().HitTest(point), o) << path << " is covered";
    engine.Frame(kFrame, [&] { ui::UiSystem::Shared().Tap(point); });
  }
  static const ui::Alert* OpenAlert() { return ui::UiSystem::Shared().TopAlert(); }
  static void PressAlert(std::string_view button) {
    ASSERT_TRUE(ui::UiSystem::Shared().PressAlertButton(button));
  }

  ads::HouseAds sdk{{kFill, 1.0}};
  headless::RecordingAudio audio;
  headless::HeadlessDevice device{true};

 private:
  static GameObject* Below(GameObject* o, std::string_view name) {
    for (size_t i = 0; i < o->childCount(); ++i) {
      GameObject* child = o->GetChild(i);
      if (child->name() == name) return child;
      if (GameObject* deeper = Below(child, name)) return deeper;
    }
    return nullptr;
  }
};

}  // namespace tarn::testing
