// The page's event handlers (emscripten's html5 callbacks): each turns a browser event into the
// engine's raw input through the plain mappings of web_input_mapping.h and touch_tracker.h.
// The desktop build compiles this file to nothing.
#ifdef __EMSCRIPTEN__

#include "platform/web/web_input.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input_module.h"
#include "platform/gestures/two_finger_gestures.h"
#include "platform/web/touch_tracker.h"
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
  TouchTracker touches;
  std::set<engine::KeyCode> keysHeld;
  std::set<int> buttonsHeld;
  engine::Vector2 lastPointer;
};

PageInput& Page() {
  static PageInput page;
  return page;
}

std::shared_ptr<OrientationReading>& Orientation() {
  static auto reading = std::make_shared<OrientationReading>();
  return reading;
}

engine::RawInput* Queue() {
  engine::InputModule* m = engine::InputModule::Get();
  return m ? &m->raw() : nullptr;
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
  PageInput& page = Page();
  engine::RawInput* queue = Queue();
  const CanvasBox box = Box();
  const engine::Vector2 at = ToGame(box, e->clientX, e->clientY);
  const int button = MouseButtonFromDom(e->button);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (button < 0 || !queue) return EM_FALSE;
      page.buttonsHeld.insert(button);
      page.lastPointer = at;
      queue->PointerDown(button, at);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      // Released anywhere on the page: a drag that left the canvas still ends.
      if (button < 0 || !page.buttonsHeld.erase(button) || !queue) return EM_FALSE;
      page.lastPointer = at;
      queue->PointerUp(button, at);
      return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (!queue || (page.buttonsHeld.empty() && !InsideCanvas(box, e->clientX, e->clientY))) return EM_FALSE;
      page.lastPointer = at;
      queue->PointerMove(at);
      return EM_FALSE;
    default:
      return EM_FALSE;
  }
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  engine::RawInput* queue = Queue();
  if (!queue) return EM_FALSE;
  const CanvasBox box = Box();
  // The wheel acts on what is under it: the pointer goes there first, as the desktop's has.
  queue->PointerMove(ToGame(box, e->mouse.clientX, e->mouse.clientY));
  queue->Wheel(WheelNotches(e->deltaX, e->deltaY, static_cast<int>(e->deltaMode), e->mouse.shiftKey));
  return EM_TRUE;  // the page does not scroll under the game
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  const CanvasBox box = Box();
  std::vector<TouchPoint> changed;
  for (int i = 0; i < e->numTouches && i < 32; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (t.isChanged) changed.push_back({t.identifier, ToGame(box, t.clientX, t.clientY)});
  }
  TouchTracker& touches = Page().touches;
  std::vector<TouchAction> actions;
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
    actions = touches.Start(changed);
  } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
    actions = touches.Move(changed);
  } else {
    actions = touches.End(changed);  // touchend and touchcancel alike
  }
  engine::RawInput* queue = Queue();
  for (const TouchAction& a : actions) {
    if (!queue) break;
    switch (a.kind) {
      case TouchAction::Kind::PointerDown:
        queue->PointerDown(0, a.position);
        break;
      case TouchAction::Kind::PointerMove:
        queue->PointerMove(a.position);
        break;
      case TouchAction::Kind::PointerUp:
        queue->PointerUp(0, a.position);
        break;
      case TouchAction::Kind::PinchTwist:
        if (TwoFingerGestures* fingers = TwoFingerGestures::Get())
          fingers->Add(a.pinchFactor, a.twistDegrees, a.position);
        break;
    }
  }
  return EM_TRUE;  // no mouse events made up from the touches, no scrolling
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  const engine::KeyCode key = KeyFromDom(e->key, e->code);
  engine::RawInput* queue = Queue();
  const bool shortcut = e->ctrlKey || e->metaKey;
  if (type == EMSCRIPTEN_EVENT_KEYUP) {
    if (key == engine::KeyCode::None || !Page().keysHeld.erase(key) || !queue) return EM_FALSE;
    queue->Key(key, false);
    return EM_FALSE;
  }
  if (!queue) return EM_FALSE;
  if (key != engine::KeyCode::None) {
    if (e->repeat && Page().keysHeld.count(key)) {
      queue->KeyRepeat(key);
    } else {
      Page().keysHeld.insert(key);
      queue->Key(key, true);
    }
  }
  queue->Text(TypedText(e->key, e->ctrlKey, e->metaKey));
  // The browser keeps its own shortcuts (reload, the developer tools, Ctrl+anything); the
  // game's keys do not also scroll the page or move its focus.
  const bool functionKey = key >= engine::KeyCode::F1 && key <= engine::KeyCode::F12;
  return key != engine::KeyCode::None && !shortcut && !functionKey;
}

// A page that loses the focus hears no more key-ups: what was held is let go.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  PageInput& page = Page();
  engine::RawInput* queue = Queue();
  for (engine::KeyCode key : page.keysHeld)
    if (queue) queue->Key(key, false);
  for (int button : page.buttonsHeld)
    if (queue) queue->PointerUp(button, page.lastPointer);
  page.keysHeld.clear();
  page.buttonsHeld.clear();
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
  page.touches = TouchTracker{};
  SetCallbacks(page.canvas.c_str(), true);
  ListenToOrientation();
  if (!KeepCanvasGestures(page.canvas.c_str()))
    engine::Log::Warning("Web input: no canvas " + page.canvas +
                         " on the page; only the keys and the orientation are read");
  else
    engine::Log::Info("Web input: the mouse, touches and keys on " + page.canvas);
}

void StopWebInput() {
  PageInput& page = Page();
  if (!page.listening) return;
  OnBlur(0, nullptr, nullptr);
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
