#include "engine/render/web_window.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>

#include "engine/render/gl_api.h"

namespace engine {

namespace {

// clang-format off
// The canvas's fullscreen, kept with the page's script: F11 puts the canvas (not the whole page)
// in fullscreen and back in the key's own event, where the browser grants it; every other key
// goes on to whoever listens. The game's own requests come through FullscreenDo.
EM_JS(void, InstallFullscreen, (const char* target), {
  const selector = UTF8ToString(target);
  const enter = function() {
    const canvas = document.querySelector(selector);
    if (!canvas || !canvas.requestFullscreen || document.fullscreenElement) return;
    canvas.requestFullscreen().catch(function(error) {
      console.warn('SortSmash: the browser kept the page out of fullscreen (' + error.message + ')');
    });
  };
  const leave = function() {
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function() {});
  };
  Module.sortsmashFullscreen = [enter, leave, function() { (document.fullscreenElement ? leave : enter)(); }];
  document.addEventListener('keydown', function(event) {
    if (event.key !== 'F11' || event.repeat) return;
    event.preventDefault();
    Module.sortsmashFullscreen[2]();
  });
});
// 0: into fullscreen, 1: out of it, 2: the other way.
EM_JS(void, FullscreenDo, (int what), { if (Module.sortsmashFullscreen) Module.sortsmashFullscreen[what](); });
EM_JS(int, PageIsFullscreen, (), { return document.fullscreenElement ? 1 : 0; });
// WebGL names itself only in general terms; the debug extension, where the browser has it, names
// what really draws (a GPU, or SwiftShader in software).
EM_JS(char*, UnmaskedRenderer, (), {
  const info = GLctx && GLctx.getExtension('WEBGL_debug_renderer_info');
  const name = info ? GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL) : '';
  return name ? allocateUTF8(String(name)) : 0;
});
// clang-format on

}  // namespace

std::unique_ptr<WebWindow> WebWindow::Open(const std::string& target, std::string& error) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // The canvas is opaque, as the desktop's window is: no page shows through where alpha is below 1.
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_TRUE;
  attributes.premultipliedAlpha = EM_FALSE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  attributes.failIfMajorPerformanceCaveat = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(target.c_str(), &attributes);
  if (context <= 0) {
    error = "this browser gives the canvas " + target + " no WebGL2 context";
    return nullptr;
  }
  if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    emscripten_webgl_destroy_context(context);
    error = "the canvas's WebGL2 context cannot be made current";
    return nullptr;
  }
  std::unique_ptr<WebWindow> w(new WebWindow());
  w->target_ = target;
  w->context_ = context;
  w->FollowPage();
  InstallFullscreen(w->target_.c_str());
  return w;
}

WebWindow::~WebWindow() {
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

bool WebWindow::FollowPage() {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(target_.c_str(), &cssWidth, &cssHeight);
  const double density = emscripten_get_device_pixel_ratio();
  // A canvas the page has hidden or not laid out yet keeps a pixel, so the viewport is never empty.
  const int width = std::max(1, static_cast<int>(std::lround(cssWidth * density)));
  const int height = std::max(1, static_cast<int>(std::lround(cssHeight * density)));
  css_ = {static_cast<float>(std::max(cssWidth, 1.0)), static_cast<float>(std::max(cssHeight, 1.0))};
  int current = 0, currentHeight = 0;
  emscripten_get_canvas_element_size(target_.c_str(), &current, &currentHeight);
  drawable_ = {static_cast<float>(width), static_cast<float>(height)};
  if (current == width && currentHeight == height) return false;
  emscripten_set_canvas_element_size(target_.c_str(), width, height);
  return true;
}

float WebWindow::pixelsPerPoint() const {
  return css_.x > 0 ? drawable_.x / css_.x : 1.0f;
}

Vector2 WebWindow::ToScreen(float cssX, float cssY) const {
  const float sx = css_.x > 0 ? drawable_.x / css_.x : 1.0f;
  const float sy = css_.y > 0 ? drawable_.y / css_.y : 1.0f;
  return {cssX * sx, drawable_.y - cssY * sy};
}

void WebWindow::RequestFullscreen() {
  FullscreenDo(0);
}

void WebWindow::ExitFullscreen() {
  FullscreenDo(1);
}

bool WebWindow::fullscreen() const {
  return PageIsFullscreen() != 0;
}

void WebWindow::ToggleFullscreen() {
  FullscreenDo(2);
}

bool WebWindow::contextLost() const {
  return emscripten_is_webgl_context_lost(context_) != 0;
}

std::string WebWindow::glRenderer() const {
  if (char* unmasked = UnmaskedRenderer()) {
    std::string name(unmasked);
    free(unmasked);
    return name;
  }
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "unknown";
}

}  // namespace engine
