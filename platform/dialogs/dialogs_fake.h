// A dialog service for tests: it records every dialog shown and presses buttons on request.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"

namespace platform {

class RecordingDialogService final : public DialogService {
 public:
  std::shared_ptr<NativeDialog> Build(DialogSpec spec) override {
    return std::make_shared<Recorded>(this, std::move(spec));
  }

  const std::vector<DialogSpec>& shown() const { return shown_; }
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
    Recorded(RecordingDialogService* owner, DialogSpec spec) : owner_(owner), spec_(std::move(spec)) {}
    void Show() override {
      owner_->shown_.push_back(spec_);
      owner_->open_.push_back(spec_);
      showing_ = true;
    }
    bool isShowing() const override { return showing_; }

   private:
    RecordingDialogService* owner_;
    DialogSpec spec_;
    bool showing_ = false;
  };

  std::vector<DialogSpec> shown_;
  std::vector<DialogSpec> open_;
};

}  // namespace platform
