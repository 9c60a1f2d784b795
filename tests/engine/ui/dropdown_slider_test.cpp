// Dropdown choices by clicks and by code; slider values clamped to [0, 1]; image fill.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

// Dropdown 300x60 centred at (960, 700): option rows below it at y 640, 580, 520 (centres).
class DropdownTest : public UITest {
 protected:
  // The dropdown is a member built by its initializer before this body runs, so it can be
  // subscribed to here. Notifications are recorded in order, which lets tests check both their
  // values and their number.
  DropdownTest() {
    dropdown.onValueChanged.AddListener([this](int v) { values.push_back(v); });
  }
  Dropdown& dropdown = UIBuilder::CreateDropdown(canvas.transform(), "Region", {"us", "eu", "asia"},
                                                 UILayout::Centered({0, 160}, {300, 60}));
  std::vector<int> values;
};

TEST_F(DropdownTest, ClickOpensAndClickOnOptionChooses) {
  EXPECT_EQ(dropdown.caption(), "us");
  EXPECT_EQ(dropdown.captionText->text, "us");
  Click({960, 700});
  ASSERT_TRUE(dropdown.isExpanded());
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  // The third row, centred three row heights of 60 below 700, so index 2, "asia".
  Click({960, 520});
  EXPECT_FALSE(dropdown.isExpanded());
  EXPECT_EQ(dropdown.value(), 2);
  EXPECT_EQ(dropdown.caption(), "asia");
  EXPECT_EQ(dropdown.captionText->text, "asia");
  EXPECT_EQ(values, (std::vector<int>{2}));
}

TEST_F(DropdownTest, ClickOutsideClosesWithoutChoosingOrClickingBeneath) {
  int clicks = 0;
  CountingButton(canvas.transform(), "Beneath", {300, 300}, clicks);
  Click({960, 700});
  // The click that closes the list is used up by it, so the button at this point counts nothing
  // until the second click.
  Click({300, 300});
  EXPECT_FALSE(dropdown.isExpanded());
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(values.empty());
  Click({300, 300});
  EXPECT_EQ(clicks, 1);
}

TEST_F(DropdownTest, ValueByCodeClampsAndNotifiesOnChange) {
  dropdown.SetValue(1);
  dropdown.SetValue(1);
  // With three options 99 is cut to the last index 2, and -5 below to 0. The repeated 1 changes
  // nothing and stays silent, so the record is 1, 2, 0.
  dropdown.SetValue(99);
  dropdown.SetValue(-5);
  EXPECT_EQ(values, (std::vector<int>{1, 2, 0}));
  dropdown.AddOptions({"sa"});
  // Index 3 is valid only because the added option went to the end of the list.
  dropdown.SetValue(3);
  EXPECT_EQ(dropdown.caption(), "sa");
  dropdown.ClearOptions();
  EXPECT_EQ(dropdown.value(), 0);
  EXPECT_EQ(dropdown.caption(), "");
  EXPECT_EQ(dropdown.captionText->text, "");
  dropdown.SetValue(2);  // no options: stays 0
  EXPECT_EQ(dropdown.value(), 0);
}

TEST_F(DropdownTest, NonInteractableDropdownDoesNotOpen) {
  dropdown.interactable = false;
  Click({960, 700});
  EXPECT_FALSE(dropdown.isExpanded());
  dropdown.interactable = true;
  // Opens the list by code, so that there is something to close when the object is hidden.
  dropdown.Show();
  dropdown.gameObject().SetActive(false);  // hiding its screen closes the list
  EXPECT_FALSE(dropdown.isExpanded());
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

TEST_F(UITest, SliderClampsAndFollowsThePointer) {
  Slider& slider =
      UIBuilder::CreateSlider(canvas.transform(), "Volume", UILayout::Centered({0, 0}, {400, 40}));
  std::vector<float> seen;
  slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // Pairs of given and expected values, applied in order to the same slider. NaN is ignored: the
  // value stays at the 1 set just before, and no fifth notification follows.
  const float cases[][2] = {{0.5f, 0.5f}, {1.5f, 1}, {-2, 0}, {1, 1}, {NAN, 1}};
  for (auto [given, expected] : cases) {
    slider.SetValue(given);
    EXPECT_FLOAT_EQ(slider.value(), expected) << given;
  }
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 0, 1}));

  // The slider spans x 760..1160: press at a quarter, drag past the right end.
  sim.Press({860, 540});
  // 860 is 100 along a width of 400, hence 0.25.
  e.Step();
  EXPECT_FLOAT_EQ(slider.value(), 0.25f);
  // The drag keeps control of the slider outside its rectangle, and the value is held at 1.
  sim.Move({2000, 540});
  e.Step();
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);
  sim.Release();
  e.Step();
  slider.interactable = false;
  // The left end would set 0 if the slider still reacted.
  Click({760, 540});
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);
}

// Works on a bare image without engine or canvas. Out-of-range amounts go to the nearer end, and
// NaN must give 0, since it would pass through plain comparisons.
TEST(ImageFill, ClampedToUnitRange) {
  Image image;
  const float cases[][2] = {{0.3f, 0.3f}, {2, 1}, {-1, 0}, {NAN, 0}};
  for (auto [given, expected] : cases) {
    image.SetFillAmount(given);
    EXPECT_FLOAT_EQ(image.fillAmount(), expected) << given;
  }
}

}  // namespace
}  // namespace engine::testing
