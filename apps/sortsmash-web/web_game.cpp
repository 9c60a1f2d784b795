#include "apps/sortsmash-web/web_game.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/sortsmash/autoplay_mode.h"
#include "apps/sortsmash/camera_image_view.h"
#include "apps/sortsmash/desktop_game.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input_module.h"
#include "engine/render/render_module.h"
#include "engine/render/web_window.h"
#include "engine/ui/ui_module.h"
#include "platform/web/page_text_box.h"

namespace app {

namespace {

// Real time one animation frame may spend on the bot's frames, as in the headless page.
constexpr double kTickBudgetMs = 12;
// A run that stops at a frame draws it again in this many more animation frames before it says so,
// so that the browser shows that frame (not the one before it) when the line comes.
constexpr int kHeldFrames = 2;

// clang-format off
// The page shows the canvas (and hides its status lines) while the game draws.
EM_JS(void, ShowCanvas, (int shown), { document.body.classList.toggle('drawing', !!shown); });
// performance.now() counts from the navigation to the page: kept for scripts/web-play to read.
EM_JS(void, MarkSafetyWarningDrawn, (), {
  const ms = performance.now();
  Module.safetyWarningDrawnMs = ms;
  console.log('SortSmash: the safety warning was first drawn ' + ms.toFixed(0) + ' ms after navigation');
});
// clang-format on

struct Page {
  std::unique_ptr<engine::WebWindow> window;
  std::unique_ptr<engine::Engine> ownEngine;  // the game's, when the page plays it from the front door
  std::unique_ptr<AutoplayRun> run;           // the bot's, which brings its own engine
  engine::Engine* engine = nullptr;
  engine::RenderModule* render = nullptr;
  WebDrawOptions draw;
  PageReport report;
  bool warningDrawn = false;
  int heldFrames = -1;  // >= 0 once stopped: the last frame drawn again so many times
  std::string heldStatus, heldLine;
  double lastFrameStart = 0;  // ms, the previous animation frame's
  std::vector<double> frameMs, renderMs, intervalMs;
};
Page page;

// Shown before the context is made, so that the first frame already has the canvas's size.
bool OpenCanvas(std::string& error) {
  ShowCanvas(1);
  page.window = engine::WebWindow::Open(kCanvasTarget, error);
  return page.window != nullptr;
}

// A start that failed gives the page its status line back, which says why.
bool Started(bool started) {
  if (!started) ShowCanvas(0);
  return started;
}

bool StartRenderer(std::string& error) {
  page.render = &page.engine->Module<engine::RenderModule>();
  if (!page.render->Init(error)) return false;
  // A bench waits for the GPU in each frame, so that the times hold the drawing too.
  page.render->finishEachFrame = page.draw.benchFrames > 0;
  return true;
}

// True once the browser has taken the canvas's context away: the loop ends and the page says so.
bool DrawingLost() {
  if (!page.window->contextLost()) return false;
  emscripten_cancel_main_loop();
  ShowCanvas(0);
  page.report(
      "The browser took the game's drawing away (its WebGL context was lost): load the page again to "
      "play on.",
      "");
  return true;
}

// The engine's screen, viewport and UI scale follow the canvas (device pixels).
void FitToCanvas() {
  page.window->FollowPage();
  const engine::Vector2 size = page.window->drawableSize();
  page.engine->SetScreenSize(size);
  page.engine->pixelsPerPoint = page.window->pixelsPerPoint();
  page.render->SetViewport(size);
}

void NoteDrawnFrame() {
  if (page.warningDrawn || !page.render->drawing || !engine::Find("NativeDialog")) return;
  page.warningDrawn = true;
  MarkSafetyWarningDrawn();
}

struct Spread {
  double mean = 0, median = 0, p95 = 0, max = 0;
};
Spread SpreadOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  return {sum / v.size(), v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back()};
}
std::string SpreadJson(const char* name, const Spread& s) {
  char text[160];
  std::snprintf(text, sizeof text, "\"%s\":{\"mean\":%.2f,\"median\":%.2f,\"p95\":%.2f,\"max\":%.2f}", name,
                s.mean, s.median, s.p95, s.max);
  return text;
}

// The desktop's --bench-frames line, with the canvas's size and the time between animation frames.
std::string BenchLine() {
  const Spread frame = SpreadOf(page.frameMs);
  char head[200];
  const engine::Vector2 size = page.window->drawableSize();
  std::snprintf(head, sizeof head, "{\"frames\":%zu,\"canvas\":\"%dx%d\",\"renderer\":\"%s\",",
                page.frameMs.size(), static_cast<int>(size.x), static_cast<int>(size.y),
                page.window->glRenderer().c_str());
  char fps[40];
  std::snprintf(fps, sizeof fps, ",\"fps\":%.1f}", frame.mean > 0 ? 1000.0 / frame.mean : 0.0);
  return head + SpreadJson("frameMs", frame) + "," + SpreadJson("renderMs", SpreadOf(page.renderMs)) + "," +
         SpreadJson("intervalMs", SpreadOf(page.intervalMs)) + fps;
}

// One timed frame of a bench; true once the bench has its frames and has reported them.
bool TimeFrame(double startMs) {
  page.frameMs.push_back(emscripten_get_now() - startMs);
  page.renderMs.push_back(page.render->lastRenderSeconds() * 1000.0);
  if (page.lastFrameStart > 0) page.intervalMs.push_back(startMs - page.lastFrameStart);
  page.lastFrameStart = startMs;
  if (static_cast<int>(page.frameMs.size()) < page.draw.benchFrames) return false;
  emscripten_cancel_main_loop();
  page.report("The page's frame times:", BenchLine());
  return true;
}

// The run stops here: the frame it reached stays on the canvas, and the line comes once the
// browser shows it.
void StopAt(std::string status, std::string line) {
  page.heldFrames = 0;
  page.heldStatus = std::move(status);
  page.heldLine = std::move(line);
}

// True while stopped: draws the frame reached again, and reports it once it is up.
bool Held() {
  if (page.heldFrames < 0) return false;
  FitToCanvas();
  page.render->drawing = true;
  page.render->Render();
  page.render->EndFrame();
  if (++page.heldFrames < kHeldFrames) return true;
  emscripten_cancel_main_loop();
  page.report(page.heldStatus, page.heldLine);
  return true;
}

void GameFrame() {
  if (DrawingLost() || Held()) return;
  const double start = emscripten_get_now();
  FitToCanvas();
  BeforeDesktopFrame(*page.engine);
  platform::PageTextBoxBeforeFrame();
  page.engine->Step();
  platform::PageTextBoxAfterFrame();
  NoteDrawnFrame();
  if (page.draw.benchFrames > 0 && TimeFrame(start)) return;
  const long long frames = page.engine->time().frameCount;
  if (page.draw.stopAtFrame > 0 && frames >= page.draw.stopAtFrame)
    return StopAt("The game stopped at its frame:", "{\"frames\":" + std::to_string(frames) + "}");
  if (!page.engine->quitRequested) return;
  emscripten_cancel_main_loop();
  EndDesktopGame();
  ShowCanvas(0);
  page.report("The game has ended.", "");
}

void BotFrame() {
  if (DrawingLost() || Held()) return;
  const double start = emscripten_get_now();
  FitToCanvas();
  AutoplayRun& run = *page.run;
  engine::Engine& engine = *page.engine;
  const long long stop = page.draw.stopAtFrame;
  bool ended = false;
  // A bench steps one drawn frame each time; otherwise as many as fit, the last one drawn.
  do {
    const long long frame = engine.time().frameCount;
    page.render->drawing = page.draw.benchFrames > 0 || emscripten_get_now() - start >= kTickBudgetMs ||
                           (stop > 0 && frame + 1 >= stop);
    if (page.render->drawing) ShowCameraImageIn(*page.render);
    ended = run.Advance(1);
    NoteDrawnFrame();
    if (stop > 0 && engine.time().frameCount >= stop) {
      char status[80];
      std::snprintf(status, sizeof status, "The bot stopped at frame %lld:", engine.time().frameCount);
      return StopAt(status, run.ResultSoFar().ToJson());
    }
  } while (!ended && !page.render->drawing);
  if (page.draw.benchFrames > 0 && TimeFrame(start)) return;
  if (!ended) return;
  emscripten_cancel_main_loop();
  page.report(run.result().finished ? "The bot has played its games:" : "The bot did not reach the end:",
              run.result().ToJson());
}

bool StartGameFromTheFrontDoor(const AppOptions& options, std::string& error) {
  if (!OpenCanvas(error)) return false;
  // A bench, or a run to a frame, is on the virtual clock, as the desktop's screenshot and bench
  // runs are: the same frames however slow the drawing.
  std::unique_ptr<engine::Clock> clock;
  if (page.draw.benchFrames > 0 || page.draw.stopAtFrame > 0) {
    clock = std::make_unique<engine::VirtualClock>(1.0 / 60.0);
  } else {
    clock = std::make_unique<engine::SteadyClock>();
  }
  page.ownEngine = std::make_unique<engine::Engine>(std::move(clock));
  page.engine = page.ownEngine.get();
  engine::Random::InitState(options.seed);
  page.engine->guiEnabled = true;
  engine::InputModule::Get();
  engine::UIModule::Get();
  if (!StartRenderer(error)) return false;
  FitToCanvas();
  if (!StartDesktopGame(*page.engine, options)) {
    error = "the game's first scene did not load";
    return false;
  }
  emscripten_set_main_loop(GameFrame, 0, false);
  return true;
}

bool StartBot(const AppOptions& options, std::string& error) {
  if (!OpenCanvas(error)) return false;
  page.run = std::make_unique<AutoplayRun>(options.seed, options.autoplayRandom, options.games);
  page.engine = &page.run->engine();
  if (!StartRenderer(error)) return false;
  page.render->drawing = false;
  FitToCanvas();
  emscripten_set_main_loop(BotFrame, 0, false);
  return true;
}

}  // namespace

bool StartWebGame(const AppOptions& options, const WebDrawOptions& draw, PageReport report,
                  std::string& error) {
  page.draw = draw;
  page.report = std::move(report);
  return Started(StartGameFromTheFrontDoor(options, error));
}

bool StartDrawnAutoplay(const AppOptions& options, const WebDrawOptions& draw, PageReport report,
                        std::string& error) {
  page.draw = draw;
  page.report = std::move(report);
  return Started(StartBot(options, error));
}

engine::WebWindow* PageWindow() {
  return page.window.get();
}

}  // namespace app
