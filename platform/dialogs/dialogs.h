// Native dialogs: an alert with a title, a message and buttons whose callbacks run on the main
// thread when pressed. The game builds one through NativeDialogBuilder; the service behind it is
// the on-screen overlay on desktop and a recording double in tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct DialogButton {
  std::string caption;
  std::function<void()> onPress;
};

struct DialogOptions {
  std::string title;
  std::string message;
  std::vector<DialogButton> buttons;
};

class NativeDialog {
 public:
  virtual ~NativeDialog() = default;
  virtual void Show() = 0;
  virtual bool isShowing() const = 0;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual std::shared_ptr<NativeDialog> Build(DialogOptions options) = 0;
};

// The service dialogs are built with; the overlay until another is set.
DialogService& Dialogs();
void SetDialogService(std::shared_ptr<DialogService> service);  // null: back to the overlay

// A modal panel on its own canvas above every game canvas; pressing a button closes it first,
// then runs the button's callback.
std::shared_ptr<DialogService> MakeOverlayDialogService();

class NativeDialogBuilder {
 public:
  NativeDialogBuilder(std::string title, std::string message);
  NativeDialogBuilder& AddPositiveButton(std::string caption, std::function<void()> onPress);
  std::shared_ptr<NativeDialog> Build();

 private:
  DialogOptions options_;
};

}  // namespace platform
