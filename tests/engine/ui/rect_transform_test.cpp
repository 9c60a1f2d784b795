// Layout of RectTransforms through anchors, parents and the canvas' scale to screen pixels.
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_module.h"

namespace engine {
namespace {

// Builds small trees of rectangles on a canvas and compares their screen rectangles with values
// worked out by hand. A rectangle is placed from its parent's by anchors, pivot, offset and size
// in canvas units, and the canvas scale then turns the result into pixels, with y counted upwards
// from the bottom. Results are read without stepping a frame, so layout must follow the current
// screen size and settings at the moment of asking.
struct RectCase {
  const char* name;
  Vector2 screen;
  float match;
  CanvasScaleMode mode;
  UILayout parent;  // size {0,0} with Fill(): the child sits straight on the canvas
  UILayout child;
  ScreenRect expected;
};

// Allows a hundredth of a pixel for float rounding and puts the case name in the failure message.
void ExpectNear(const ScreenRect& got, const ScreenRect& want, const char* name) {
  EXPECT_NEAR(got.x, want.x, 1e-2f) << name;
  EXPECT_NEAR(got.y, want.y, 1e-2f) << name;
  EXPECT_NEAR(got.width, want.width, 1e-2f) << name;
  EXPECT_NEAR(got.height, want.height, 1e-2f) << name;
}

TEST(RectTransformLayout, TableOfAnchorsUnderCanvasScaling) {
  const auto S = CanvasScaleMode::ScaleWithScreenSize;
  // A layout lists lower anchor, upper anchor, pivot, offset, and the size added to the span
  // between the anchors. For the stretched case, 1920 - 100 gives a width of 1820, starting at 50.
  // The scale is relative to 1920x1080: on the portrait screen the ratios are 0.5625 and 1.78,
  // which match 0.5 mixes to 1, while match 0 takes the width alone, so 200 becomes 112.5. In the
  // half-size panel case, the right half spans 300 to 500 units, which is 150 to 250 pixels.
  const RectCase cases[] = {
      {"centered, reference screen",
       {1920, 1080},
       0.5f,
       S,
       UILayout::Fill(),
       UILayout::Centered({0, 0}, {200, 100}),
       {860, 490, 200, 100}},
      {"centered with offset, half-size screen",
       {960, 540},
       0.5f,
       S,
       UILayout::Fill(),
       UILayout::Centered({100, 50}, {200, 100}),
       {480, 270, 100, 50}},
      {"stretched with margins",
       {1920, 1080},
       0.5f,
       S,
       UILayout::Fill(),
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -50}},
       {50, 25, 1820, 1030}},
      {"bottom-left corner, double-size screen",
       {3840, 2160},
       0.5f,
       S,
       UILayout::Fill(),
       {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
       {20, 40, 200, 100}},
      {"top-right corner, inset",
       {1920, 1080},
       0.5f,
       S,
       UILayout::Fill(),
       {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}},
       {1810, 970, 100, 100}},
      // A portrait phone with match 0.5: half as wide and twice as tall mixes to scale 1.
      {"portrait phone, match 0.5",
       {1080, 1920},
       0.5f,
       S,
       UILayout::Fill(),
       UILayout::Centered({0, 0}, {200, 100}),
       {440, 910, 200, 100}},
      {"portrait phone, match width",
       {1080, 1920},
       0.0f,
       S,
       UILayout::Fill(),
       UILayout::Centered({0, 0}, {200, 100}),
       {483.75f, 931.875f, 112.5f, 56.25f}},
      {"top-stretched bar",
       {1920, 1080},
       0.5f,
       S,
       UILayout::Fill(),
       {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}},
       {0, 960, 1920, 120}},
      {"child in right half of a panel, half-size screen",
       {960, 540},
       0.5f,
       S,
       {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200}},
       {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
       {150, 50, 100, 100}},
      {"constant pixel size, factor 2",
       {1920, 1080},
       0.5f,
       CanvasScaleMode::ConstantPixelSize,
       UILayout::Fill(),
       UILayout::Centered({0, 0}, {100, 100}),
       {860, 440, 200, 200}},
  };
  for (const RectCase& c : cases) {
    // A new engine per case, so canvases and screen size do not carry over to the next.
    Engine e;
    e.SetScreenSize(c.screen);
    Canvas& canvas = UIBuilder::CreateCanvas("Canvas");
    canvas.matchWidthOrHeight = c.match;
    canvas.scaleMode = c.mode;
    // Set for all cases but felt only in constant pixel mode, where 100 units become 200 pixels;
    // the other expected rectangles do not contain this factor.
    canvas.constantScaleFactor = 2;
    RectTransform& parent = UIBuilder::CreateRect(canvas.transform(), "Parent", c.parent);
    RectTransform& child = UIBuilder::CreateRect(parent.transform(), "Child", c.child);
    ExpectNear(child.GetScreenRect(), c.expected, c.name);
  }
}

TEST(RectTransformLayout, FollowsScreenResizeAndCanvasRectCoversScreen) {
  Engine e;
  e.SetScreenSize({1920, 1080});
  Canvas& canvas = UIBuilder::CreateCanvas("Canvas");
  // Stretched along the bottom edge and 100 units high, so at double the reference size it must
  // span 3840 pixels and be 200 high.
  RectTransform& bar =
      UIBuilder::CreateRect(canvas.transform(), "Bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100}});
  ExpectNear(canvas.GetComponent<RectTransform>()->GetScreenRect(), {0, 0, 1920, 1080}, "canvas");
  e.SetScreenSize({3840, 2160});
  ExpectNear(bar.GetScreenRect(), {0, 0, 3840, 200}, "bar after resize");
  EXPECT_EQ(bar.canvas(), &canvas);
  // A zero-size screen (a minimised window) must not produce infinities.
  e.SetScreenSize({0, 0});
  // A scale of 1 stands in when no ratio can be formed from the screen size.
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
}

// Screen rectangles are computed in two ways, in one pass over the whole canvas for drawing and by
// asking a single object. They must agree, or elements would be drawn away from where they are
// measured.
TEST(RectTransformLayout, OnePassLayoutOfTheUIModuleMatchesGetScreenRect) {
  Engine e;
  // Two thirds of the reference size, so the rectangles fall on fractional pixels and rounding
  // differences would show.
  e.SetScreenSize({1280, 720});
  Canvas& canvas = UIBuilder::CreateCanvas("Canvas");
  RectTransform& panel =
      UIBuilder::CreateRect(canvas.transform(), "Panel", {{0, 0}, {0.5f, 1}, {0, 0}, {20, 30}, {-40, -60}});
  UIBuilder::CreateButton(panel.transform(), "Button", "Go", {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {120, 40}});
  GameObject& hidden = UIBuilder::CreateRect(panel.transform(), "Hidden", UILayout::Fill()).gameObject();
  hidden.SetActive(false);
  std::vector<UIElement> elements = UIModule::Get()->DrawElements(canvas);
  // The count is asserted first, so that a short or empty list cannot pass the loop below.
  ASSERT_EQ(elements.size(), 4u);  // canvas, panel, button, caption; not the hidden one
  for (const UIElement& el : elements)
    ExpectNear(el.screenRect, RectTransform::ScreenRectOf(*el.object), el.object->name.c_str());
}

TEST(RectTransformLayout, ObjectsWithoutRectTransformFillTheirParent) {
  Engine e;
  e.SetScreenSize({1920, 1080});
  Canvas& canvas = UIBuilder::CreateCanvas("Canvas");
  RectTransform& panel =
      UIBuilder::CreateRect(canvas.transform(), "Panel", UILayout::Centered({0, 0}, {400, 400}));
  // The group is a plain object without a rectangle of its own, so its child must be laid out
  // against the panel. The panel's lower left corner is 960 - 200 = 760 and 540 - 200 = 340, which
  // is where the child is expected.
  GameObject& group = GameObject::Create("Group", &panel.transform());
  RectTransform& inner =
      UIBuilder::CreateRect(group.transform(), "Inner", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
  ExpectNear(inner.GetScreenRect(), {760, 340, 10, 10}, "inner");
}

}  // namespace
}  // namespace engine
