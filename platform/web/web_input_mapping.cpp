/*
 * Turns what the browser reports about pointers, wheels and keys into the engine's coordinates,
 * buttons, key codes and text. The functions keep no state, so each result depends on the
 * arguments alone and they can be called in any order. A pointer position goes through ScaleOf and
 * then has its y axis flipped. A key press is read twice from the same event: KeyFromDom says
 * which key it is, TypedText what it writes, and either may come back empty.
 */
#include "platform/web/web_input_mapping.h"

#include <array>
#include <utility>

namespace platform {

using engine::KeyCode;

// An 800 by 600 CSS box with a 1600 by 1200 buffer gives a scale of 2 both ways and a height of
// 1200.
CanvasScale ScaleOf(const CanvasGeometry& canvas) {
  const float ratio = canvas.devicePixelRatio > 0 ? canvas.devicePixelRatio : 1.0f;
  const bool laidOut =
      canvas.cssWidth > 0 && canvas.cssHeight > 0 && canvas.pixelWidth > 0 && canvas.pixelHeight > 0;
  // Testing all four sizes first keeps the divisions below from dividing by zero.
  if (!laidOut) return {ratio, ratio, canvas.cssHeight * ratio};
  return {canvas.pixelWidth / canvas.cssWidth, canvas.pixelHeight / canvas.cssHeight, canvas.pixelHeight};
}

engine::Vector2 CanvasToGamePixels(float cssX, float cssY, const CanvasGeometry& canvas) {
  const CanvasScale scale = ScaleOf(canvas);
  // With that same canvas the CSS point (100, 50) becomes (200, 1200 - 100) = (200, 1100).
  return {cssX * scale.x, scale.height - cssY * scale.y};
}

int MouseButtonFromDom(int domButton) {
  switch (domButton) {
    case 0:
      return 0;  // left
    case 1:
      return 2;  // middle
    case 2:
      return 1;  // right
    default:
      return -1;
  }
}

namespace {

// Counts on the engine's letters, digits and function keys each having consecutive values.
KeyCode Offset(KeyCode first, int by) {
  return static_cast<KeyCode>(static_cast<int>(first) + by);
}

// `code` values of the keys that are read by their place on the keyboard.
constexpr std::array<std::pair<std::string_view, KeyCode>, 28> kCodes = {{
    {"ArrowUp", KeyCode::UpArrow},
    {"ArrowDown", KeyCode::DownArrow},
    {"ArrowLeft", KeyCode::LeftArrow},
    {"ArrowRight", KeyCode::RightArrow},
    {"Space", KeyCode::Space},
    {"Enter", KeyCode::Return},
    {"NumpadEnter", KeyCode::KeypadEnter},
    {"Escape", KeyCode::Escape},
    {"Backspace", KeyCode::Backspace},
    {"Delete", KeyCode::Delete},
    {"Tab", KeyCode::Tab},
    {"Home", KeyCode::Home},
    {"End", KeyCode::End},
    {"PageUp", KeyCode::PageUp},
    {"PageDown", KeyCode::PageDown},
    {"ShiftLeft", KeyCode::LeftShift},
    {"ShiftRight", KeyCode::RightShift},
    {"ControlLeft", KeyCode::LeftControl},
    {"ControlRight", KeyCode::RightControl},
    {"AltLeft", KeyCode::LeftAlt},
    {"AltRight", KeyCode::RightAlt},
    {"NumpadAdd", KeyCode::Plus},
    {"NumpadSubtract", KeyCode::Minus},
    {"Minus", KeyCode::Minus},
    {"Equal", KeyCode::Equals},
    {"Comma", KeyCode::Comma},
    {"Period", KeyCode::Period},
    {"Slash", KeyCode::Slash},
}};

// 1 to 12 for "F1" to "F12", 0 for any other code.
int FunctionKeyNumber(std::string_view code) {
  // At most two digits get past this length test, so the sum below stays under 100.
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int n = 0;
  for (char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  // The test on the first digit turns away "F0" and "F01", which would otherwise pass as a number
  // or its double.
  return code[1] != '0' && n >= 1 && n <= 12 ? n : 0;
}

// The length in bytes of the UTF-8 sequence `lead` starts, 0 when it starts none.
size_t Utf8Length(unsigned char lead) {
  // A continuation byte (0x80 to 0xBF) matches none of these patterns and gives 0.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

// The letter in `key` is tried before `code`: on an AZERTY layout the key placed at "KeyQ" types
// "a" and must give A.
KeyCode KeyFromDom(std::string_view key, std::string_view code) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return Offset(KeyCode::A, key[0] - 'a');
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return Offset(KeyCode::A, key[0] - 'A');
  // A letter key of a layout without Latin letters: its place names it.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return Offset(KeyCode::A, code[3] - 'A');
  // Digits go by place, so "Digit1" stays Alpha0 + 1 even when Shift makes it type "!".
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return Offset(KeyCode::Alpha0, code[5] - '0');
  if (int f = FunctionKeyNumber(code); f > 0) return Offset(KeyCode::F1, f - 1);
  for (const auto& [name, keyCode] : kCodes)
    if (name == code) return keyCode;
  // A layout's own plus key (not Shift+=, which the desktop reads as the equals key).
  if (key == "+") return KeyCode::Plus;
  return KeyCode::None;
}

std::string TypedText(std::string_view key, bool control, bool meta) {
  if (control || meta || key.empty()) return "";
  const size_t length = Utf8Length(static_cast<unsigned char>(key[0]));
  // One character fills the whole string: "é" is two bytes and its lead byte says two, while the
  // "E" of "Enter" says one against five.
  if (length == 0 || length != key.size()) return "";  // "Enter", "ArrowUp", "Dead"
  if (length == 1 && (static_cast<unsigned char>(key[0]) < 0x20 || key[0] == 0x7F)) return "";
  return std::string(key);
}

engine::Vector2 WheelNotches(double deltaX, double deltaY, int deltaMode, bool shift) {
  double perNotch = kWheelPixelsPerNotch;
  if (deltaMode == static_cast<int>(WheelDeltaMode::Line)) perNotch = kWheelLinesPerNotch;
  if (deltaMode == static_cast<int>(WheelDeltaMode::Page)) perNotch = 1.0;
  // The swap comes before the sign change below, so Shift with deltaX = 100 pixels gives y = -1,
  // just as deltaY = 100 does without Shift.
  if (shift && deltaY == 0 && deltaX != 0) std::swap(deltaX, deltaY);
  return {static_cast<float>(deltaX / perNotch), static_cast<float>(-deltaY / perNotch)};
}

}  // namespace platform
