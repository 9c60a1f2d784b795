/*
 * Hides the picture before publishing Instance, so callers going through Instance find the handler
 * only once it has started; an unset picture is logged instead of dereferenced.
 */
#include "game/ui/input_image_handler.h"

#include "game/session/missing_reference.h"

namespace game {

void InputImageHandler::Start() {
  TurnInputImageOff();
  Instance = this;
}

void InputImageHandler::TurnInputImageOn() {
  if (!InputImage) return LogMissing("InputImageHandler.InputImage");
  InputImage->SetActive(true);
}

void InputImageHandler::TurnInputImageOff() {
  if (!InputImage) return LogMissing("InputImageHandler.InputImage");
  InputImage->SetActive(false);
}

}  // namespace game
