// A 1920x1080 screen (canvas scale 1) with one canvas, and helpers that click like a player.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/input/input_simulator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_builder.h"

namespace engine::testing {

class UpdateProbe : public Component {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

class UITest : public ::testing::Test {
 protected:
  UITest() { e.SetScreenSize({1920, 1080}); }

  // Press in the next frame, release in the one after; both frames run.
  void Click(Vector2 screenPosition) {
    sim.Tap(screenPosition);
    e.RunFrames(2);
  }
  // A button of 200x100 centred at this screen point, counting its clicks.
  Button& CountingButton(Transform& parent, const char* name, Vector2 center, int& clicks) {
    Button& b = UIBuilder::CreateButton(parent, name, name,
                                        UILayout::Centered(center - Vector2{960, 540}, {200, 100}));
    b.onClick.AddListener([&clicks] { ++clicks; });
    return b;
  }

  Engine e;
  InputSimulator sim;
  Canvas& canvas = UIBuilder::CreateCanvas("Canvas");
};

}  // namespace engine::testing
