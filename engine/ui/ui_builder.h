// Short calls for scene builders that make screens in code: a canvas, panels, texts, buttons
// with captions and the other widgets, each on its own object with a RectTransform.
#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

class Button;
class Canvas;
class Dropdown;
class GameObject;
class Image;
class InputField;
class RectTransform;
class Scene;
class Slider;
class Text;
class Transform;

// Where an element sits in its parent, in canvas units (see RectTransform).
struct UILayout {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 position{0, 0};
  Vector2 size{100, 100};

  static UILayout Fill() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
  static UILayout Centered(Vector2 position, Vector2 size) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size};
  }
};

class UIBuilder {
 public:
  // A root canvas filling the screen, in `scene` (null: the active scene).
  static Canvas& CreateCanvas(std::string name, int sortingOrder = 0, Scene* scene = nullptr);
  // An empty UI object: a container for grouping and showing or hiding together.
  static RectTransform& CreateRect(Transform& parent, std::string name, const UILayout& layout);
  static Image& CreatePanel(Transform& parent, std::string name, const UILayout& layout = UILayout::Fill(),
                            Color color = {0, 0, 0, 0.6f});
  static Image& CreateImage(Transform& parent, std::string name, std::string sprite, const UILayout& layout);
  static Text& CreateText(Transform& parent, std::string name, std::string text, const UILayout& layout,
                          int fontSize = 32);
  // A button with a background image and a caption Text child named "Text" filling it.
  static Button& CreateButton(Transform& parent, std::string name, std::string caption,
                              const UILayout& layout);
  static Slider& CreateSlider(Transform& parent, std::string name, const UILayout& layout, float value = 0);
  // An input field with a background image; the placeholder is the field's placeholder text.
  static InputField& CreateInputField(Transform& parent, std::string name, std::string placeholder,
                                      const UILayout& layout);
  // A dropdown with a background image and a caption Text child "Label" that shows the choice.
  static Dropdown& CreateDropdown(Transform& parent, std::string name,
                                  const std::vector<std::string>& options, const UILayout& layout);

  static RectTransform& AddRect(GameObject& object, const UILayout& layout);
};

}  // namespace engine
