// The page's event handlers (emscripten's html5 callbacks): each reads a browser event's place on
// the canvas and hands it to PageInputFeed, which the desktop's tests cover.
// The desktop build compiles this file to nothing.
#ifdef __EMSCRIPTEN__

#include "platform/web/web_input.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "platform/web/page_input_feed.h"
#include "platform/web/page_text_box.h"
#include "platform/web/web_input_mapping.h"

namespace platform {

namespace {

// The canvas's box (CSS pixels, from the viewport's top-left) and its drawing buffer.
struct CanvasBox {
  float left = 0, top = 0;
  CanvasGeometry geometry;
};

// clang-format off
EM_JS(int, ReadCanvasBox, (const char* selector, float* out), {
  var canvas = document.querySelector(UTF8ToString(selector));
  var ratio = window.devicePixelRatio || 1;
  var base = out >> 2;
  if (!canvas) {
    HEAPF32[base] = 0; HEAPF32[base + 1] = 0;
    HEAPF32[base + 2] = window.innerWidth; HEAPF32[base + 3] = window.innerHeight;
    HEAPF32[base + 4] = 0; HEAPF32[base + 5] = 0; HEAPF32[base + 6] = ratio;
    return 0;
  }
  var box = canvas.getBoundingClientRect();
  HEAPF32[base] = box.left; HEAPF32[base + 1] = box.top;
  HEAPF32[base + 2] = box.width; HEAPF32[base + 3] = box.height;
  HEAPF32[base + 4] = canvas.width; HEAPF32[base + 5] = canvas.height; HEAPF32[base + 6] = ratio;
  return 1;
});

// A touch screen's gestures are the game's, not the page's (no scrolling or zooming over the
// canvas), and the secondary button turns the phone rather than opening a menu.
EM_JS(int, KeepCanvasGestures, (const char* selector), {
  var canvas = document.querySelector(UTF8ToString(selector));
  if (!canvas) return 0;
  canvas.style.touchAction = 'none';
  if (!canvas.sortsmashNoMenu) {
    canvas.sortsmashNoMenu = function(e) { e.preventDefault(); };
    canvas.addEventListener('contextmenu', canvas.sortsmashNoMenu);
  }
  return 1;
});

// The emscripten handler hands a missing angle on as 0, which would read as a phone lying flat:
// this one says whether the event carried angles at all. iOS asks the player first, on a gesture.
EM_JS(void, ListenToOrientation, (), {
  if (Module.sortsmashOrientation) return;
  var handler = function(e) {
    var has = e.alpha !== null && e.beta !== null && e.gamma !== null;
    var angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
    _sortsmash_web_orientation(has ? 1 : 0, e.alpha || 0, e.beta || 0, e.gamma || 0, angle);
  };
  var ask = function() {
    document.removeEventListener('touchend', ask, true);
    if (window.DeviceOrientationEvent && typeof DeviceOrientationEvent.requestPermission === 'function')
      DeviceOrientationEvent.requestPermission().catch(function() {});
  };
  window.addEventListener('deviceorientation', handler);
  document.addEventListener('touchend', ask, true);
  Module.sortsmashOrientation = { handler: handler, ask: ask };
});

EM_JS(void, StopListeningToOrientation, (), {
  var o = Module.sortsmashOrientation;
  if (!o) return;
  window.removeEventListener('deviceorientation', o.handler);
  document.removeEventListener('touchend', o.ask, true);
  Module.sortsmashOrientation = null;
});
// clang-format on

struct PageInput {
  std::string canvas;
  bool listening = false;
  PageInputFeed feed;
};

PageInput& Page() {
  static PageInput page;
  return page;
}

std::shared_ptr<OrientationReading>& Orientation() {
  static auto reading = std::make_shared<OrientationReading>();
  return reading;
}

CanvasBox Box() {
  float v[7] = {};
  ReadCanvasBox(Page().canvas.c_str(), v);
  return {v[0], v[1], {v[2], v[3], v[4], v[5], v[6]}};
}

engine::Vector2 ToGame(const CanvasBox& box, long clientX, long clientY) {
  return CanvasToGamePixels(static_cast<float>(clientX) - box.left, static_cast<float>(clientY) - box.top,
                            box.geometry);
}

bool InsideCanvas(const CanvasBox& box, long clientX, long clientY) {
  const float x = static_cast<float>(clientX) - box.left, y = static_cast<float>(clientY) - box.top;
  return x >= 0 && y >= 0 && x < box.geometry.cssWidth && y < box.geometry.cssHeight;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  const CanvasBox box = Box();
  const engine::Vector2 at = ToGame(box, e->clientX, e->clientY);
  PageInputFeed& feed = Page().feed;
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      return feed.MouseDown(e->button, at);
    case EMSCRIPTEN_EVENT_MOUSEUP:
      feed.MouseUp(e->button, at);
      if (e->button == 0) PageTextBoxTapEnded(at);
      return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      feed.MouseMove(at, InsideCanvas(box, e->clientX, e->clientY));
      return EM_FALSE;
    default:
      return EM_FALSE;
  }
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  const engine::Vector2 at = ToGame(Box(), e->mouse.clientX, e->mouse.clientY);
  return Page().feed.Wheel(
      at, WheelNotches(e->deltaX, e->deltaY, static_cast<int>(e->deltaMode), e->mouse.shiftKey));
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  const CanvasBox box = Box();
  std::vector<TouchPoint> changed;
  for (int i = 0; i < e->numTouches && i < 32; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (t.isChanged) changed.push_back({t.identifier, ToGame(box, t.clientX, t.clientY)});
  }
  PageInputFeed& feed = Page().feed;
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) return feed.TouchStart(changed);
  if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) return feed.TouchMove(changed);
  const bool ours = feed.TouchEnd(changed);
  if (type == EMSCRIPTEN_EVENT_TOUCHEND && !changed.empty()) PageTextBoxTapEnded(changed.front().position);
  return ours;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  // While the page's text box has the focus it takes the keys (and their text) itself; releases
  // still reach the game, which lets go only of what it holds.
  if (type == EMSCRIPTEN_EVENT_KEYUP) {
    Page().feed.KeyUp(e->key, e->code);
    return EM_FALSE;
  }
  if (PageTextBoxHasFocus()) return EM_FALSE;
  return Page().feed.KeyDown(e->key, e->code, e->ctrlKey, e->metaKey, e->repeat);
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent* e, void*) {
  // The text box giving the focus back to the page is not the page losing it.
  if (std::string_view(e->id) == kTextBoxId) return EM_FALSE;
  Page().feed.LetGo();
  return EM_FALSE;
}

void SetCallbacks(const char* canvas, bool on) {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, on ? OnMouse : nullptr);
  emscripten_set_wheel_callback(canvas, nullptr, EM_FALSE, on ? OnWheel : nullptr);
  emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_mousemove_callback(window, nullptr, EM_TRUE, on ? OnMouse : nullptr);
  emscripten_set_mouseup_callback(window, nullptr, EM_TRUE, on ? OnMouse : nullptr);
  emscripten_set_keydown_callback(window, nullptr, EM_TRUE, on ? OnKey : nullptr);
  emscripten_set_keyup_callback(window, nullptr, EM_TRUE, on ? OnKey : nullptr);
  emscripten_set_blur_callback(window, nullptr, EM_TRUE, on ? OnBlur : nullptr);
}

}  // namespace

void StartWebInput(const WebInputOptions& options) {
  if (Page().listening) StopWebInput();
  PageInput& page = Page();
  page.canvas = options.canvas;
  page.listening = true;
  page.feed.Reset();
  SetCallbacks(page.canvas.c_str(), true);
  ListenToOrientation();
  StartPageTextBox(page.canvas.c_str());
  if (!KeepCanvasGestures(page.canvas.c_str()))
    engine::Log::Warning("Web input: no canvas " + page.canvas +
                         " on the page; only the keys and the orientation are read");
  else
    engine::Log::Info("Web input: the mouse, touches and keys on " + page.canvas);
}

void StopWebInput() {
  PageInput& page = Page();
  if (!page.listening) return;
  page.feed.LetGo();
  SetCallbacks(page.canvas.c_str(), false);
  StopListeningToOrientation();
  page.listening = false;
}

std::shared_ptr<const OrientationReading> PageOrientation() {
  return Orientation();
}

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_web_orientation(int hasAngles, double alpha, double beta,
                                                               double gamma, double screenAngle) {
  platform::Orientation()->Update(hasAngles != 0, alpha, beta, gamma, screenAngle);
}

#endif  // __EMSCRIPTEN__
