// The desktop's dialogs: a modal overlay drawn above the game's canvases.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "platform/dialogs/dialogs.h"

namespace platform {

namespace {

constexpr int kOverlaySortingOrder = 10000;

// Keeps a shown dialog alive for as long as its overlay exists, like a platform window: until it
// is answered, or until the engine that shows it goes.
class DialogKeeper final : public engine::Component {
 public:
  std::shared_ptr<NativeDialog> dialog;
};

class OverlayDialog final : public NativeDialog, public std::enable_shared_from_this<OverlayDialog> {
 public:
  explicit OverlayDialog(DialogOptions options) : options_(std::move(options)) {}

  void Show() override {
    if (root_) return;
    if (!engine::Engine::Current()) {
      engine::Log::Warning("No engine to show the dialog on");
      return;
    }
    engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("NativeDialog", kOverlaySortingOrder);
    engine::DontDestroyOnLoad(canvas.gameObject());
    root_ = engine::Handle<engine::GameObject>(&canvas.gameObject());
    engine::Transform& parent = canvas.transform();
    // The blocker catches every press, so the game behind cannot be touched while it is up, and
    // dims it well down, so the placement's cards and buttons beside the box do not read as part
    // of the dialog.
    engine::UIBuilder::CreatePanel(parent, "Blocker", engine::UILayout::Fill(), {0, 0, 0, 0.78f});
    // Sized to be read on a small phone screen as well.
    engine::Image& box = engine::UIBuilder::CreatePanel(
        parent, "Box", engine::UILayout::Centered({0, 0}, {1200, 560}), {1, 1, 1, 1});
    engine::Transform& b = box.transform();
    engine::UIBuilder::CreateText(b, "Title", options_.title,
                                  engine::UILayout::Centered({0, 200}, {1120, 80}), 56)
        .bold = true;
    engine::UIBuilder::CreateText(b, "Message", options_.message,
                                  engine::UILayout::Centered({0, 40}, {1120, 220}), 42);
    const int count = static_cast<int>(options_.buttons.size());
    for (int i = 0; i < count; ++i) {
      float x = (static_cast<float>(i) - (count - 1) / 2.0f) * 340.0f;
      engine::Button& button = engine::UIBuilder::CreateButton(
          b, "Button", options_.buttons[i].caption, engine::UILayout::Centered({x, -190}, {300, 110}));
      if (engine::Text* caption = button.caption()) caption->fontSize = 46;
      std::weak_ptr<OverlayDialog> weak = weak_from_this();
      button.onClick.AddListener([weak, i] {
        if (auto self = weak.lock()) self->Press(i);
      });
    }
    canvas.gameObject().AddComponent<DialogKeeper>().dialog = shared_from_this();
  }

  bool isShowing() const override { return static_cast<bool>(root_); }

 private:
  void Press(int index) {
    std::function<void()> callback = options_.buttons[index].onPress;
    auto keep = shared_from_this();  // the overlay that holds it goes now
    if (engine::GameObject* root = root_.get()) engine::Destroy(root);
    root_ = nullptr;
    if (callback) callback();
  }

  DialogOptions options_;
  engine::Handle<engine::GameObject> root_;
};

class OverlayDialogService final : public DialogService {
 public:
  std::shared_ptr<NativeDialog> Build(DialogOptions options) override {
    return std::make_shared<OverlayDialog>(std::move(options));
  }
};

}  // namespace

std::shared_ptr<DialogService> MakeOverlayDialogService() {
  return std::make_shared<OverlayDialogService>();
}

}  // namespace platform
