/*
 * Holds one dialog service for the whole process and gathers a dialog's content for it. Dialogs
 * creates the overlay service on first use, and again after SetDialogService was given null. Build
 * uses whichever service is set when it is called.
 */
#include "platform/dialogs/dialogs.h"

namespace platform {

namespace {

std::shared_ptr<DialogService>& Current() {
  static std::shared_ptr<DialogService> service;
  return service;
}

}  // namespace

DialogService& Dialogs() {
  if (!Current()) Current() = MakeOverlayDialogService();
  return *Current();
}

void SetDialogService(std::shared_ptr<DialogService> service) {
  // This can destroy the previous service, so a reference from Dialogs must not be kept across it.
  Current() = std::move(service);
}

NativeDialogBuilder::NativeDialogBuilder(std::string title, std::string message) {
  options_.title = std::move(title);
  options_.message = std::move(message);
}

NativeDialogBuilder& NativeDialogBuilder::AddPositiveButton(std::string caption,
                                                            std::function<void()> onPress) {
  options_.buttons.push_back({std::move(caption), std::move(onPress)});
  return *this;
}

std::shared_ptr<NativeDialog> NativeDialogBuilder::Build() {
  // Passes a copy of the options, so the builder keeps its content and can build again.
  return Dialogs().Build(options_);
}

}  // namespace platform
