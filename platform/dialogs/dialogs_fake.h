// A dialog service for tests: it records every dialog shown and presses buttons on request.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"

namespace platform {

class RecordingDialogService final : public DialogService {
 public:
  std::shared_ptr<NativeDialog> Build(DialogOptions options) override {
    return std::make_shared<Recorded>(this, std::move(options));
  }

  const std::vector<DialogOptions>& shown() const { return shown_; }
  int openCount() const { return static_cast<int>(open_.size()); }

  // Presses the button with that caption on the oldest open dialog that has one; false if none.
  bool Press(const std::string& caption) {
    for (size_t d = 0; d < open_.size(); ++d)
      for (const DialogButton& button : open_[d].buttons)
        if (button.caption == caption) {
          auto callback = button.onPress;
          open_.erase(open_.begin() + static_cast<long>(d));
          if (callback) callback();
          return true;
        }
    return false;
  }

 private:
  class Recorded final : public NativeDialog {
   public:
    Recorded(RecordingDialogService* owner, DialogOptions options)
        : owner_(owner), options_(std::move(options)) {}
    void Show() override {
      owner_->shown_.push_back(options_);
      owner_->open_.push_back(options_);
      showing_ = true;
    }
    bool isShowing() const override { return showing_; }

   private:
    RecordingDialogService* owner_;
    DialogOptions options_;
    bool showing_ = false;
  };

  std::vector<DialogOptions> shown_;
  std::vector<DialogOptions> open_;
};

}  // namespace platform
