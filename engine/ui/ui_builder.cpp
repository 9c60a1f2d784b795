/*
 * Builds UI objects in code. Apart from canvases, objects come from CreateRect, which makes a
 * child of the given parent and lays it out through AddRect; the other helpers then add the
 * graphic and widget components. Buttons, sliders, input fields and dropdowns carry an Image on
 * their own object, and buttons and dropdowns also get a child Text. Each helper returns the
 * component a caller is likely to adjust next, and its game object is reachable from there.
 */
#include "engine/ui/ui_builder.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

RectTransform& UIBuilder::AddRect(GameObject& object, const UILayout& layout) {
  // An existing RectTransform is reused and all its layout fields are overwritten, so a second
  // call lays the object out anew instead of adding another component.
  RectTransform* rt = object.GetComponent<RectTransform>();
  if (!rt) rt = &object.AddComponent<RectTransform>();
  rt->anchorMin = layout.anchorMin;
  rt->anchorMax = layout.anchorMax;
  rt->pivot = layout.pivot;
  rt->anchoredPosition = layout.position;
  rt->sizeDelta = layout.size;
  return *rt;
}

Canvas& UIBuilder::CreateCanvas(std::string name, int sortingOrder, Scene* scene) {
  // A null scene leaves the object's placement to GameObject::Create.
  GameObject& o = scene ? scene->CreateGameObject(std::move(name)) : GameObject::Create(std::move(name));
  AddRect(o, UILayout::Fill());
  Canvas& c = o.AddComponent<Canvas>();
  c.sortingOrder = sortingOrder;
  return c;
}

RectTransform& UIBuilder::CreateRect(Transform& parent, std::string name, const UILayout& layout) {
  GameObject& o = GameObject::Create(std::move(name), &parent);
  return AddRect(o, layout);
}

Image& UIBuilder::CreatePanel(Transform& parent, std::string name, const UILayout& layout, Color color) {
  RectTransform& rt = CreateRect(parent, std::move(name), layout);
  // No sprite name is given, so the panel is a plain rectangle in the given colour.
  Image& image = rt.gameObject().AddComponent<Image>();
  image.color = color;
  return image;
}

Image& UIBuilder::CreateImage(Transform& parent, std::string name, std::string sprite,
                              const UILayout& layout) {
  RectTransform& rt = CreateRect(parent, std::move(name), layout);
  return rt.gameObject().AddComponent<Image>(std::move(sprite));
}

Text& UIBuilder::CreateText(Transform& parent, std::string name, std::string text, const UILayout& layout,
                            int fontSize) {
  RectTransform& rt = CreateRect(parent, std::move(name), layout);
  Text& t = rt.gameObject().AddComponent<Text>(std::move(text));
  t.fontSize = fontSize;
  return t;
}

Button& UIBuilder::CreateButton(Transform& parent, std::string name, std::string caption,
                                const UILayout& layout) {
  RectTransform& rt = CreateRect(parent, std::move(name), layout);
  // This Image is the button's visible background and, as raycastTarget defaults to true, the area
  // that catches the pointer.
  rt.gameObject().AddComponent<Image>();
  Button& b = rt.gameObject().AddComponent<Button>();
  Text& label = CreateText(rt.transform(), "Text", std::move(caption), UILayout::Fill());
  // The label fills the button, so as a raycast target it would lie over the button's Image and
  // catch the pointer there.
  label.raycastTarget = false;
  return b;
}

Slider& UIBuilder::CreateSlider(Transform& parent, std::string name, const UILayout& layout, float value) {
  RectTransform& rt = CreateRect(parent, std::move(name), layout);
  rt.gameObject().AddComponent<Image>();
  Slider& s = rt.gameObject().AddComponent<Slider>();
  // Clamped to [0, 1]; NaN leaves the slider at its default of 0.
  s.SetValueWithoutNotify(value);
  return s;
}

InputField& UIBuilder::CreateInputField(Transform& parent, std::string name, std::string placeholder,
                                        const UILayout& layout) {
  RectTransform& rt = CreateRect(parent, std::move(name), layout);
  rt.gameObject().AddComponent<Image>();
  InputField& f = rt.gameObject().AddComponent<InputField>();
  // The text itself stays empty, so the placeholder shows until something is entered.
  f.placeholder = std::move(placeholder);
  return f;
}

Dropdown& UIBuilder::CreateDropdown(Transform& parent, std::string name,
                                    const std::vector<std::string>& options, const UILayout& layout) {
  RectTransform& rt = CreateRect(parent, std::move(name), layout);
  rt.gameObject().AddComponent<Image>();
  Dropdown& d = rt.gameObject().AddComponent<Dropdown>();
  Text& label = CreateText(rt.transform(), "Label", "", UILayout::Fill());
  label.raycastTarget = false;
  // Linked before AddOptions, whose refresh writes the first option's text into the label; in the
  // other order it would stay blank until the next refresh.
  d.captionText = &label;
  d.AddOptions(options);
  return d;
}

}  // namespace engine
