// A click reaches only the topmost interactable button under the pointer.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"
#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

// Simulates pointer presses, moves and releases over overlapping buttons, panels and canvases and
// counts which listeners fire. Input is queued on the simulator and takes effect when the engine
// steps, so a test steps or calls Click before it checks a result. The topmost raycast target
// under the pointer takes the hit even if it cannot act on it, and a click needs press and release
// on the same target. Most tests aim at this one point, where the objects are stacked.
constexpr Vector2 kSpot{960, 540};

using ButtonClickTest = UITest;

// The upper button is centred 50 to the right, so both cover kSpot. The point 90 to the left is
// 140 from the upper centre but only 90 from the lower one, so it misses the upper button.
TEST_F(ButtonClickTest, LaterSiblingOnTopTakesTheClick) {
  int under = 0, over = 0;
  CountingButton(canvas.transform(), "Under", kSpot, under);
  CountingButton(canvas.transform(), "Over", kSpot + Vector2{50, 0}, over);
  Click(kSpot);
  EXPECT_EQ(under, 0);
  EXPECT_EQ(over, 1);
  Click(kSpot - Vector2{90, 0});  // only the lower one is there
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);
}

// One way to alter the upper of two stacked buttons, with the click counts expected on both after
// a single click.
struct TopCase {
  const char* name;
  std::function<void(Button& over)> change;
  int expectedUnder, expectedOver;
};

TEST_F(ButtonClickTest, WhatTheTopButtonLetsThrough) {
  const TopCase cases[] = {
      {"interactable on top takes it", [](Button&) {}, 0, 1},
      // A non-interactable button still covers what lies beneath it.
      {"non-interactable on top blocks", [](Button& b) { b.interactable = false; }, 0, 0},
      {"inactive on top lets through", [](Button& b) { b.gameObject().SetActive(false); }, 1, 0},
      {"disabled button component: its image still blocks", [](Button& b) { b.SetEnabled(false); }, 0, 0},
      {"image not a raycast target lets through",
       [](Button& b) {
         // Button image and caption are separate raycast targets; leaving either one on would
         // still catch the click at the centre.
         b.GetComponent<Image>()->raycastTarget = false;
         b.caption()->raycastTarget = false;
       },
       1, 0},
  };
  for (const TopCase& c : cases) {
    int under = 0, over = 0;
    // A high sorting order puts the case's canvas above the fixture's.
    Canvas& local = UIBuilder::CreateCanvas(c.name, 100);
    CountingButton(local.transform(), "Under", kSpot, under);
    Button& top = CountingButton(local.transform(), "Over", kSpot, over);
    c.change(top);
    Click(kSpot);
    EXPECT_EQ(under, c.expectedUnder) << c.name;
    EXPECT_EQ(over, c.expectedOver) << c.name;
    // Hides the finished case, since its canvas has the same sorting order as the next one and
    // must not take part in later clicks.
    local.gameObject().SetActive(false);
  }
}

TEST_F(ButtonClickTest, BlockingImageStopsTheClickAndIsPointerOver) {
  int clicks = 0;
  CountingButton(canvas.transform(), "Button", kSpot, clicks);
  // Created after the button under the same parent, so it lies on top of it.
  Image& blocker = UIBuilder::CreatePanel(canvas.transform(), "Blocker", UILayout::Fill(), Color{0, 0, 0, 0});
  Click(kSpot);
  EXPECT_EQ(clicks, 0);  // a fully transparent image still blocks
  blocker.raycastTarget = false;
  Click(kSpot);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonClickTest, CanvasesBySortingOrderThenEnableOrder) {
  int high = 0, low = 0, lowLater = 0;
  // Created first but with the highest order, which shows that sorting order outranks creation
  // order. The two canvases at order 0 tie, and there the later one wins.
  Canvas& highCanvas = UIBuilder::CreateCanvas("High", 5);
  CountingButton(highCanvas.transform(), "High", kSpot, high);
  Canvas& lowCanvas = UIBuilder::CreateCanvas("Low", 0);
  CountingButton(lowCanvas.transform(), "Low", kSpot, low);
  Canvas& lowLaterCanvas = UIBuilder::CreateCanvas("LowLater", 0);
  CountingButton(lowLaterCanvas.transform(), "LowLater", kSpot, lowLater);
  Click(kSpot);
  EXPECT_EQ(high, 1);
  // Disabling only the canvas component is enough to take its buttons out of the hit test; the
  // next step deactivates a whole object instead.
  highCanvas.SetEnabled(false);
  Click(kSpot);
  EXPECT_EQ(lowLater, 1);
  lowLaterCanvas.gameObject().SetActive(false);
  Click(kSpot);
  EXPECT_EQ(low, 1);
  // Three clicks gave three counts in total, so none of them reached two buttons.
  EXPECT_EQ(high + low + lowLater, 3);
}

// Three gestures in turn: press on and release off, press off and release on, then a press held
// for three frames. The count rises only on the last release.
TEST_F(ButtonClickTest, PressAndReleaseMustBothBeOnTheButton) {
  int clicks = 0;
  CountingButton(canvas.transform(), "Button", kSpot, clicks);
  sim.Press(kSpot);
  e.Step();
  sim.Move({10, 10});
  sim.Release();
  e.RunFrames(2);
  EXPECT_EQ(clicks, 0);  // dragged off before letting go
  sim.Press({10, 10});
  e.Step();
  sim.Move(kSpot);
  sim.Release();
  e.RunFrames(2);
  EXPECT_EQ(clicks, 0);  // pressed elsewhere, released on it
  sim.Press(kSpot);
  e.RunFrames(3);
  EXPECT_EQ(clicks, 0);  // not yet released
  sim.Release();
  e.Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonClickTest, CaptionIsFirstTextChildAndDoesNotSwallowTheClick) {
  int clicks = 0;
  Button& b = CountingButton(canvas.transform(), "Play", kSpot, clicks);
  ASSERT_NE(b.caption(), nullptr);
  EXPECT_EQ(b.caption()->text, "Play");
  // The caption lies over the button and is now hit first, so the click has to find its way from
  // the text to the button that owns it.
  b.caption()->raycastTarget = true;  // a caption that catches rays routes to its button
  Click(kSpot);
  EXPECT_EQ(clicks, 1);
}

// Click() on the button bypasses the pointer and reports whether it fired. Deactivating the canvas
// is enough to make it refuse, so the state of its parents counts too.
TEST_F(ButtonClickTest, ClickForTestsHonoursInteractableAndActive) {
  int clicks = 0;
  Button& b = CountingButton(canvas.transform(), "B", kSpot, clicks);
  EXPECT_TRUE(b.Click());
  b.interactable = false;
  EXPECT_FALSE(b.Click());
  b.interactable = true;
  canvas.gameObject().SetActive(false);
  EXPECT_FALSE(b.Click());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonClickTest, ListenersRunBeforeUpdateAndRemovedOnesDoNot) {
  std::string order;
  Button& b = UIBuilder::CreateButton(canvas.transform(), "B", "B", UILayout::Centered({0, 0}, {200, 100}));
  int keep = b.onClick.AddListener([&] { order += "k"; });
  int drop = b.onClick.AddListener([&] { order += "d"; });
  // The probe adds a dot per Update, which makes the string a timeline of frames and listener
  // calls.
  GameObject::Create("probe").AddComponent<UpdateProbe>().onUpdate = [&] { order += "."; };
  b.onClick.RemoveListener(drop);
  // Press and release are handled in successive frames: the first adds ".", the second "k" and
  // then ".", giving ".k.".
  sim.Tap(kSpot);
  e.Step();  // press
  e.Step();  // release: the click comes before this frame's Update
  EXPECT_EQ(order, ".k.");
  b.onClick.RemoveListener(keep);
  b.onClick.AddListener([&] { order += "n"; });
  b.onClick.RemoveAllListeners();
  Click(kSpot);
  // The last Click ran two frames, hence two more dots, and no letter because no listener was
  // left.
  EXPECT_EQ(order, ".k...");
}

TEST_F(ButtonClickTest, ButtonDestroyedWhilePressedIsForgotten) {
  int clicks = 0;
  Button& b = CountingButton(canvas.transform(), "B", kSpot, clicks);
  sim.Press(kSpot);
  e.Step();
  // The button goes away between press and release, and a frame runs before the release arrives;
  // by then the remembered press must no longer lead to its listener.
  Destroy(&b.gameObject());
  e.Step();
  sim.Release();
  e.Step();
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonClickTest, IsPointerOverGameObject) {
  UIBuilder::CreatePanel(canvas.transform(), "Panel", UILayout::Centered({0, 0}, {200, 200}));
  Text& label =
      UIBuilder::CreateText(canvas.transform(), "Label", "Score", UILayout::Centered({500, 0}, {200, 200}));
  bool seenInUpdate = false;
  // Asks from inside Update in the very frame of the press, because game code checks there whether
  // the UI has taken the pointer.
  GameObject::Create("probe").AddComponent<UpdateProbe>().onUpdate = [&] {
    if (Input::GetMouseButtonDown(0)) seenInUpdate = EventSystem::IsPointerOverGameObject();
  };

  sim.Press(kSpot);
  e.Step();
  EXPECT_TRUE(seenInUpdate);
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));   // the left button is touch 0
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(1));  // no such finger
  sim.Release();
  e.RunFrames(2);
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(0));  // finger lifted

  sim.Move({100, 100});
  e.Step();
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
  // The label's centre: 960 plus its offset of 500.
  sim.Move({1460, 540});
  e.Step();
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());  // texts are raycast targets unless turned off
  label.raycastTarget = false;
  // No step runs between the change and the question, so the answer must come from the current
  // state, not from one stored in the last frame. The same holds for the hidden canvas below.
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
  sim.Move(kSpot);
  e.Step();
  canvas.gameObject().SetActive(false);
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Follows one gesture over a full-screen surface. The pointer moves 200 pixels but stays on the
// same object, so the release still counts as a click, reported after the pointer-up.
TEST_F(UITest, EventTriggerReportsPressDragReleaseAndClick) {
  Image& surface =
      UIBuilder::CreatePanel(canvas.transform(), "TouchSurface", UILayout::Fill(), Color::Clear());
  EventTrigger& trigger = surface.gameObject().AddComponent<EventTrigger>();
  std::string log;
  // Builds a listener that appends its event name and the whole-number x position, such as
  // "down100 ". The name is copied into the listener, while the log is shared by reference.
  auto at = [&](const char* what) {
    return [&log, what](Vector2 p) { log += what + std::to_string(int(p.x)) + " "; };
  };
  trigger.onPointerDown.AddListener(at("down"));
  trigger.onDrag.AddListener(at("drag"));
  trigger.onPointerUp.AddListener(at("up"));
  trigger.onClick.AddListener([&] { log += "click"; });
  sim.Press({100, 100});
  e.Step();
  EXPECT_EQ(UIModule::Get()->pressed(), &trigger);
  sim.Move({300, 100});
  e.Step();
  sim.Release();
  e.Step();
  EXPECT_EQ(log, "down100 drag300 up300 click");
  EXPECT_EQ(UIModule::Get()->pressed(), nullptr);
}

}  // namespace
}  // namespace engine::testing
