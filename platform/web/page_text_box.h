// The page's invisible text box over the game's focused text field (PageTextEntry decides; this
// holds the page's element and its events), so that a phone raises its keyboard for the field.
// Built only into the browser game (the desktop build has these declarations and no definitions).
#pragma once

#include "engine/core/math.h"

namespace platform {

// The box's element id on the page.
inline constexpr const char* kTextBoxId = "text-entry";

// Adds the box to the page beside the canvas (CSS selector) once.
void StartPageTextBox(const char* canvas);
// A tap or a click ended here (game pixels): on a text field, the box takes the focus now, while
// the browser still counts the player's gesture.
void PageTextBoxTapEnded(engine::Vector2 gamePoint);
// Before each frame: what the player typed into the box since, into the game's focused field.
void PageTextBoxBeforeFrame();
// After each frame: the box follows the game's focused field, or gives up the focus.
void PageTextBoxAfterFrame();
// The box has the page's focus: its keys are its own, not the game's.
bool PageTextBoxHasFocus();

}  // namespace platform
