// The desktop window: an SDL2 window with an OpenGL 3.3 core context. It feeds the engine's raw
// input queue (mouse, first finger, keys, text, wheel) with the origin flipped to the bottom-left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class RawInput;

struct WindowOptions {
  int width = 1280;  // pixels, ignored when fullscreen
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "SortSmash";
  // A software renderer (Mesa's llvmpipe or softpipe) shades every one of the four samples of a
  // multisampled window, which doubles its frame time; there the window draws one sample a pixel
  // unless this asks for smooth edges anyway (a still picture, where time does not count).
  bool multisampleInSoftware = false;
};

class DesktopWindow {
 public:
  // Opens the window and its GL context; on failure returns null and says why in `error`.
  static std::unique_ptr<DesktopWindow> Open(const WindowOptions& options, std::string& error);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Moves every pending window event into `input`. Returns false once the player closed the window.
  bool PumpEvents(RawInput& input);
  Vector2 drawableSize() const;  // pixels of the GL back buffer
  float pixelsPerPoint() const;  // back-buffer pixels per window point (2 on a double-density display)
  void Swap();
  // The back buffer as RGBA rows from the top, for screenshots.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
  std::string glRenderer() const;
  int samples() const {
    return samples_;
  }  // samples a pixel of the back buffer: 4, or 1 without multisampling

 private:
  DesktopWindow() = default;
  void Handle(const SDL_Event& event, RawInput& input, bool& open);
  Vector2 ToScreen(float windowX, float windowY) const;  // window points -> bottom-left pixels

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  long long fingerId_ = -1;  // the finger that drives the primary pointer, -1: none
  int samples_ = 1;
};

// Whether a GL_RENDERER string names a renderer that draws on the processor.
bool IsSoftwareRenderer(std::string_view renderer);

// Writes RGBA rows (top first) as a PNG file. Returns false when the file could not be written.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
