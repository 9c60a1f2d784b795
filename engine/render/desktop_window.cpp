/*
 * Opens an SDL window with an OpenGL 3.3 core context, turns SDL events into RawInput calls, and
 * reads the finished frame back for saving as a PNG. Open must succeed first: it starts SDL's
 * video and events, picks multisampling to suit the renderer, and hands over an object whose
 * destructor undoes all of it. After that PumpEvents drains the event queue through Handle, and
 * Swap shows what was drawn. Positions passed to RawInput are in drawable pixels with y running up
 * from the bottom, while SDL counts down from the top, so both pointer paths flip y.
 */
#include "engine/render/desktop_window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>
#include <string_view>

#include "engine/core/log.h"
#include "engine/input/raw_input.h"

namespace engine {

namespace {

// Letters, digits and F1 to F12 are mapped by offset, so KeyCode must keep each of those runs
// contiguous and in SDL's order: SDLK_c is two past SDLK_a and becomes KeyCode::A + 2. Anything
// unlisted becomes None, which Handle drops.
KeyCode MapKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
      return KeyCode::Plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return KeyCode::Minus;
    case SDLK_EQUALS:
      return KeyCode::Equals;
    case SDLK_COMMA:
      return KeyCode::Comma;
    case SDLK_PERIOD:
      return KeyCode::Period;
    case SDLK_SLASH:
      return KeyCode::Slash;
    default:
      return KeyCode::None;
  }
}

// SDL numbers the middle button 2 and the right one 3; here right is 1 and middle is 2. Other
// buttons give -1, which the caller must not pass on.
int MapButton(Uint8 b) {
  if (b == SDL_BUTTON_LEFT) return 0;
  if (b == SDL_BUTTON_RIGHT) return 1;
  if (b == SDL_BUTTON_MIDDLE) return 2;
  return -1;
}

}  // namespace

// Looks for the name anywhere in the string, because drivers add details around it. The match is
// case-sensitive, and the "unknown" from glRenderer counts as hardware.
bool IsSoftwareRenderer(std::string_view renderer) {
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
    if (renderer.find(name) != std::string_view::npos) return true;
  return false;
}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowOptions& options, std::string& error) {
  // Touches drive the pointer themselves; SDL's mouse events made from touches would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Without any display to talk to, say so before SDL's drivers print their own complaints.
  const char* askedDriver = SDL_getenv("SDL_VIDEODRIVER");
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset. A driver named explicitly skips this test, so running
  // without a display stays possible on request.
  if ((!askedDriver || !*askedDriver) && (!x11 || !*x11) && (!wayland || !*wayland)) {
    error = "no display (is DISPLAY or WAYLAND_DISPLAY set?)";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display (") + SDL_GetError() + ")";
    return nullptr;
  }
  // With no display SDL may fall back on a driver that draws nowhere; a player would see nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (!asked || !*asked) &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    // No DesktopWindow exists yet whose destructor would shut SDL down, so this path does it by
    // hand.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    error = "no display (is DISPLAY or WAYLAND_DISPLAY set?)";
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // openWindow runs.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);

  // Hidden until the renderer is known: a software one gets a window without multisampling.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // From here on, each failing return destroys w, and its destructor releases the context, the
  // window and the SDL subsystems.
  std::unique_ptr<DesktopWindow> w(new DesktopWindow());
  // Overwrites window_ without destroying the previous window, so the caller must do that first.
  // After a failure window_ is null, which the destructor accepts.
  auto openWindow = [&](int samples) {
    if (samples == 1) {
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    }
    w->samples_ = samples;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
    return w->window_ != nullptr;
  };
  auto noWindow = [&] {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return nullptr;
  };
  // Some displays offer no multisampled visual; try again without it.
  if (!openWindow(4) && !openWindow(1)) return noWindow();
  w->context_ = SDL_GL_CreateContext(w->window_);
  // glRenderer needs a current context, which SDL_GL_CreateContext has just made. The sample count
  // belongs to the window's pixel format, so dropping it means replacing both window and context.
  if (w->context_ && w->samples_ > 1 && !options.multisampleInSoftware &&
      IsSoftwareRenderer(w->glRenderer())) {
    SDL_GL_DeleteContext(w->context_);
    SDL_DestroyWindow(w->window_);
    // Cleared so that the destructor does not delete the context a second time if the new window
    // fails to open.
    w->context_ = nullptr;
    if (!openWindow(1)) return noWindow();
    w->context_ = SDL_GL_CreateContext(w->window_);
  }
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_ShowWindow(w->window_);
  // epoxy reports the version as major * 10 + minor: 3.3 is 33, and 31 is printed as "3.1".
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the display offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  SDL_StartTextInput();
  return w;
}

// The context goes before the window it was made for; either may be null after a failed Open.
DesktopWindow::~DesktopWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vector2 DesktopWindow::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// Falls back to 1 when either width is zero, so callers never get a zero scale.
float DesktopWindow::pixelsPerPoint() const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const Vector2 d = drawableSize();
  return ww > 0 && d.x > 0 ? d.x / static_cast<float>(ww) : 1.0f;
}

// Scales window units to drawable pixels, then flips y. With an 800x600 window and a 1600x1200
// drawable, (100, 50) becomes (200, 1200 - 100) = (200, 1100).
Vector2 DesktopWindow::ToScreen(float windowX, float windowY) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  Vector2 d = drawableSize();
  float sx = ww > 0 ? d.x / ww : 1, sy = wh > 0 ? d.y / wh : 1;
  return {windowX * sx, d.y - windowY * sy};
}

// Returns false once a close request was seen, but still handles the events queued behind it.
bool DesktopWindow::PumpEvents(RawInput& input) {
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event, input, open);
  return open;
}

void DesktopWindow::Handle(const SDL_Event& e, RawInput& input, bool& open) {
  switch (e.type) {
    case SDL_QUIT:
      open = false;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
      break;
    case SDL_MOUSEMOTION:
      input.PointerMove(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = MapButton(e.button.button);
      if (b < 0) break;
      Vector2 p = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        input.PointerDown(b, p);
      } else {
        input.PointerUp(b, p);
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      Vector2 d = drawableSize();
      // Touch coordinates are fractions of the window, so they scale by the drawable size
      // directly: (0.25, 0.2) on 1000x500 gives (250, 400).
      Vector2 p{e.tfinger.x * d.x, (1.0f - e.tfinger.y) * d.y};
      long long id = static_cast<long long>(e.tfinger.fingerId);
      // Only one finger drives the pointer, as button 0; a negative fingerId_ means none does.
      // Further fingers are ignored until that one lifts, and one already down then does not take
      // over.
      if (e.type == SDL_FINGERDOWN && fingerId_ < 0) {
        fingerId_ = id;
        input.PointerDown(0, p);
      } else if (id == fingerId_) {
        if (e.type == SDL_FINGERMOTION) {
          input.PointerMove(p);
        } else if (e.type == SDL_FINGERUP) {
          input.PointerUp(0, p);
          fingerId_ = -1;
        }
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      // With flipped scrolling SDL reports reversed signs; this restores the usual direction.
      float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.Wheel({e.wheel.x * flip, e.wheel.y * flip});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyCode k = MapKey(e.key.keysym.sym);
      // Only the key event is dropped; typed characters still arrive through SDL_TEXTINPUT.
      if (k == KeyCode::None) break;
      if (e.type == SDL_KEYDOWN && e.key.repeat) {
        input.KeyRepeat(k);
      } else {
        input.Key(k, e.type == SDL_KEYDOWN);
      }
      break;
    }
    case SDL_TEXTINPUT:
      input.Text(e.text.text);
      break;
    default:
      break;
  }
}

void DesktopWindow::Swap() {
  SDL_GL_SwapWindow(window_);
}

// Call it after drawing and before Swap, since the back buffer's contents are undefined once
// swapped. Returns false for an empty drawable, and also when an earlier GL error was still
// waiting to be read.
bool DesktopWindow::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
  Vector2 d = drawableSize();
  width = static_cast<int>(d.x);
  height = static_cast<int>(d.y);
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
  // Rows must be tightly packed to fit bottomUp: at width 3 a row is 12 bytes, which an alignment
  // of 8 would pad to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  rgba.resize(bottomUp.size());
  const size_t row = static_cast<size_t>(width) * 4;
  // GL delivers the bottom row first, whereas image files start at the top, so the rows are copied
  // in reverse.
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(height - 1 - y) * row],
                row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
  return glGetError() == GL_NO_ERROR;
}

std::string DesktopWindow::glRenderer() const {
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "unknown";
}

// Expects four bytes per pixel, top row first, as ReadPixels produces; a buffer too short for the
// given size is refused before stb reads it.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  if (rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine
