// The keyboard keys the game and the UI read. The desktop window maps its key codes onto these.
#pragma once

namespace engine {

enum class KeyCode {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Space, Return, KeypadEnter, Escape, Backspace, Delete, Tab, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Plus, Minus, Equals, Comma, Period, Slash,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count  // not a key: the number of codes
};

constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

}  // namespace engine
