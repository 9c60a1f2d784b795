// The page's text box element and its events; PageTextEntry (tested on the desktop) decides what
// it does. The desktop build compiles this file to nothing.
#ifdef __EMSCRIPTEN__

#include "platform/web/page_text_box.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui/input_field.h"
#include "platform/web/page_text_entry.h"

namespace platform {

namespace {

// clang-format off
// An input element laid over the field, invisible and taking no pointer of its own (taps reach
// the canvas), made by script so that the page's policy allows it as it is. Its text at 16 px
// keeps a phone from zooming the page in when it takes the focus.
EM_JS(void, MakeTextBox, (const char* id, const char* canvas), {
  if (Module.sortsmashTextBox) return;
  var box = document.createElement('input');
  box.id = UTF8ToString(id);
  box.type = 'text';
  box.autocomplete = 'off';
  box.spellcheck = false;
  box.tabIndex = -1;
  box.setAttribute('autocapitalize', 'off');
  box.setAttribute('autocorrect', 'off');
  box.setAttribute('aria-label', 'Text');
  var s = box.style;
  s.position = 'fixed'; s.left = '0px'; s.top = '0px'; s.width = '1px'; s.height = '1px';
  s.margin = '0'; s.padding = '0'; s.border = '0'; s.outline = 'none'; s.opacity = '0';
  s.background = 'transparent'; s.color = 'transparent'; s.caretColor = 'transparent';
  s.fontSize = '16px'; s.pointerEvents = 'none'; s.zIndex = '1';
  var t = { box: box, canvas: UTF8ToString(canvas), composing: false };
  // The caret in characters (code points), as the game counts them.
  var send = function() {
    if (t.composing) return;
    var end = box.selectionEnd === null ? -1 : Array.from(box.value.slice(0, box.selectionEnd)).length;
    _sortsmash_text_box_changed(allocateUTF8(box.value), end);
  };
  box.addEventListener('input', function(e) { if (!e.isComposing) send(); });
  box.addEventListener('compositionstart', function() { t.composing = true; });
  box.addEventListener('compositionend', function() { t.composing = false; send(); });
  box.addEventListener('keydown', function(e) {
    if (e.isComposing || e.keyCode === 229) return;
    if (e.key === 'Enter' || e.key === 'Escape') { e.preventDefault(); _sortsmash_text_box_done(); }
  });
  // Keys that only move the box's caret (arrows, Home, End) move the field's.
  box.addEventListener('keyup', function() {
    if (!t.composing && box.selectionEnd !== null)
      _sortsmash_text_box_caret(Array.from(box.value.slice(0, box.selectionEnd)).length);
  });
  box.addEventListener('blur', function() { _sortsmash_text_box_blurred(); });
  document.body.appendChild(box);
  Module.sortsmashTextBox = t;
});

EM_JS(void, ReadTextBoxCanvas, (float* out), {
  var t = Module.sortsmashTextBox;
  var canvas = t && document.querySelector(t.canvas);
  var base = out >> 2;
  var box = canvas ? canvas.getBoundingClientRect() : { width: innerWidth, height: innerHeight };
  HEAPF32[base] = box.width; HEAPF32[base + 1] = box.height;
  HEAPF32[base + 2] = canvas ? canvas.width : 0; HEAPF32[base + 3] = canvas ? canvas.height : 0;
  HEAPF32[base + 4] = window.devicePixelRatio || 1;
});

EM_JS(void, ShowTextBox, (int focus, float left, float top, float width, float height, const char* text,
                          int setText, int limit, int password), {
  var t = Module.sortsmashTextBox;
  if (!t) return;
  var box = t.box, canvas = document.querySelector(t.canvas);
  var at = canvas ? canvas.getBoundingClientRect() : { left: 0, top: 0 };
  box.style.left = (at.left + left) + 'px'; box.style.top = (at.top + top) + 'px';
  box.style.width = Math.max(width, 1) + 'px'; box.style.height = Math.max(height, 1) + 'px';
  var type = password ? 'password' : 'text';
  if (box.type !== type) box.type = type;
  if (limit > 0) box.maxLength = limit; else box.removeAttribute('maxlength');
  if (setText && !t.composing) {
    box.value = UTF8ToString(text);
    box.setSelectionRange(box.value.length, box.value.length);
  }
  if (focus && document.activeElement !== box) box.focus({ preventScroll: true });
});

EM_JS(void, BlurTextBox, (), {
  var t = Module.sortsmashTextBox;
  if (t && document.activeElement === t.box) t.box.blur();
});

EM_JS(int, TextBoxFocused, (), {
  var t = Module.sortsmashTextBox;
  return t && document.activeElement === t.box ? 1 : 0;
});
// clang-format on

struct TextBox {
  bool started = false;
  PageTextEntry entry;
  std::vector<TextEdit> edits;  // typed since the last frame
  int caret = -1;               // where the box's caret went since, in characters (-1: nowhere new)
  bool endEdit = false;
};

TextBox& Box() {
  static TextBox box;
  return box;
}

CanvasGeometry Geometry() {
  float v[5] = {};
  ReadTextBoxCanvas(v);
  return {v[0], v[1], v[2], v[3], v[4]};
}

void Apply(const TextBoxCommand& command) {
  switch (command.step) {
    case TextBoxStep::Keep:
      return;
    case TextBoxStep::Focus:
    case TextBoxStep::Update: {
      const PageTextField& f = command.field;
      ShowTextBox(command.step == TextBoxStep::Focus, f.rect.left, f.rect.top, f.rect.width, f.rect.height,
                  f.text.c_str(), command.setText, f.characterLimit, f.password);
      return;
    }
    case TextBoxStep::Blur:
      BlurTextBox();
      return;
  }
}

}  // namespace

void StartPageTextBox(const char* canvas) {
  MakeTextBox(kTextBoxId, canvas);
  Box().started = true;
}

void PageTextBoxTapEnded(engine::Vector2 gamePoint) {
  if (!Box().started) return;
  if (engine::InputField* field = TextFieldAt(gamePoint))
    Apply(Box().entry.Tapped(DescribeTextField(*field, Geometry())));
}

void PageTextBoxBeforeFrame() {
  TextBox& box = Box();
  if (box.edits.empty() && box.caret < 0 && !box.endEdit) return;
  if (engine::InputField* field = FocusedTextField()) {
    for (const TextEdit& edit : box.edits) ApplyTextEdit(*field, edit);
    if (box.caret >= 0) field->SetCaretPosition(box.caret);
    if (box.endEdit) field->DeactivateInputField();
  }
  box.edits.clear();
  box.caret = -1;
  box.endEdit = false;
}

void PageTextBoxAfterFrame() {
  if (!Box().started) return;
  std::optional<PageTextField> focused;
  if (const engine::InputField* field = FocusedTextField()) focused = DescribeTextField(*field, Geometry());
  Apply(Box().entry.AfterFrame(focused));
}

bool PageTextBoxHasFocus() {
  return Box().started && TextBoxFocused();
}

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_text_box_changed(char* text, int caret) {
  platform::TextBox& box = platform::Box();
  box.edits.push_back(box.entry.BoxChanged(text, caret));
  std::free(text);
}

extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_text_box_caret(int caret) {
  platform::Box().caret = caret;
}

// Enter or Escape in the box: the edit ends, as the same keys end it in the game.
extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_text_box_done() {
  platform::TextBox& box = platform::Box();
  box.endEdit = true;
  box.entry.BoxBlurred();
  platform::BlurTextBox();
}

extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_text_box_blurred() {
  platform::TextBox& box = platform::Box();
  if (box.entry.BoxBlurred()) box.endEdit = true;
}

#endif  // __EMSCRIPTEN__
