/*
 * Opens the window, builds an engine on it and runs frames until the window closes, the game asks
 * to quit or the wanted frames are done. Screenshot runs, bench runs and the room player use a
 * virtual clock, while ordinary play uses the steady clock and the pacer. The room player has its
 * own loop and calls back through RoomPlayerInWindow around its frames; the other runs loop in
 * RunDesktop. Both paths save pictures through SaveScreenshot and switch render.drawing off while
 * the picture is still far away.
 */
#include "apps/sortsmash/desktop_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "apps/sortsmash/desktop_game.h"
#include "apps/sortsmash/room_player_mode.h"
#include "apps/sortsmash/screenshot_layout.h"
#include "engine/audio/audio_module.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/frame_pacer.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input_module.h"
#include "engine/render/desktop_window.h"
#include "engine/render/render_module.h"
#include "engine/render/sdl_audio_device.h"
#include "engine/ui/ui_module.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

void PrintBench(const std::vector<double>& frameMs, const std::vector<double>& renderMs,
                const std::string& renderer, int samples) {
  // Without samples there is no mean to divide for and no last element to read, so nothing is
  // printed.
  if (frameMs.empty()) return;
  // Takes its list by value because it sorts it; the caller's samples stay in frame order.
  auto stats = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    struct S {
      double mean, median, p95, max;
    };
    // With 60 samples the median is v[30], the upper of the two middle values, and p95 is v[57].
    return S{sum / v.size(), v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back()};
  };
  auto f = stats(frameMs), r = stats(renderMs);
  std::printf(
      "{\"frames\":%zu,\"renderer\":\"%s\",\"samples\":%d,\"frameMs\":{\"mean\":%.2f,\"median\":%.2f,\"p95\":"
      "%.2f,\"max\":%."
      "2f},"
      "\"renderMs\":{\"mean\":%.2f,\"median\":%.2f,\"p95\":%.2f,\"max\":%.2f},\"fps\":%.1f}\n",
      frameMs.size(), renderer.c_str(), samples, f.mean, f.median, f.p95, f.max, r.mean, r.median, r.p95,
      r.max, 1000.0 / f.mean);
}

// Saves the window's last frame and the scene's layout beside it; false (with `error`) when it cannot.
bool SaveScreenshot(engine::DesktopWindow& window, const std::string& path, std::string& error) {
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  if (!window.ReadPixels(pixels, w, h) || !engine::WritePng(path, pixels, w, h)) {
    error = "cannot write the screenshot " + path;
    return false;
  }
  // Expects a four-character extension: shot.png gives shot.layout.json. The picture is already on
  // disk here and stays there if the layout cannot be written.
  const std::string layout = path.substr(0, path.size() - 4) + ".layout.json";
  if (!WriteScreenshotLayout(layout, w, h)) {
    error = "cannot write " + layout;
    return false;
  }
  return true;
}

// The room player in the window: its events, its drawing, and a screenshot after --frames frames or
// at the --screenshot-when moment. A screenshot run draws only the frames near its picture, so that
// the game keeps pace with the wall clock however slow the drawing is.
class RoomPlayerInWindow final : public RoomPlayerWindow {
 public:
  // Keeps references only, so the options, window, engine and modules must outlive it.
  RoomPlayerInWindow(const AppOptions& options, engine::DesktopWindow& window, engine::Engine& engine,
                     engine::RenderModule& render, engine::InputModule& input)
      : options_(options), window_(window), engine_(engine), render_(render), input_(input) {
    if (!options.screenshotPath.empty()) render_.drawing = false;
  }

  bool BeforeFrame() override {
    if (!window_.PumpEvents(input_.raw())) return false;
    const engine::Vector2 size = window_.drawableSize();
    engine_.SetScreenSize(size);
    engine_.pixelsPerPoint = window_.pixelsPerPoint();
    render_.SetViewport(size);
    return true;
  }

  // True means the picture is saved. False with an empty error means carry on, and false with a
  // filled one means the saving failed.
  bool AfterFrame(PictureCue cue, std::string& error) override {
    ++frame_;
    // Read before the flag is set again below: it tells whether the frame just finished was drawn,
    // not the next one.
    const bool drew = render_.drawing;
    if (options_.screenshotPath.empty()) {
      window_.Swap();
      return false;
    }
    // The picture is a frame drawn after one drawn before it, as in the plain screenshot run.
    const bool due = options_.screenshotWhen.empty() ? frame_ >= options_.frames : cue.now;
    // With frames at 10, the end of frame 8 turns drawing on, frame 9 is drawn and sets
    // drewBefore_, and frame 10 is saved.
    if (due && drew && drewBefore_) {
      if (!SaveScreenshot(window_, options_.screenshotPath, error)) return false;
      return true;
    }
    drewBefore_ = drew;
    // A cue that comes without a "soon" before it starts the drawing only now, so the picture then
    // waits for two drawn frames while the cue still holds.
    render_.drawing = options_.screenshotWhen.empty() ? frame_ + 2 >= options_.frames : cue.soon || cue.now;
    return false;
  }

 private:
  const AppOptions& options_;
  engine::DesktopWindow& window_;
  engine::Engine& engine_;
  engine::RenderModule& render_;
  engine::InputModule& input_;
  int frame_ = 0;
  bool drewBefore_ = false;
};

}  // namespace

int RunDesktop(const AppOptions& options) {
  const bool offline = !options.screenshotPath.empty() || options.benchFrames > 0;
  // The room player paces the virtual clock to the wall clock itself, without waiting on the display.
  const bool roomPlayer = !options.room.empty();
  engine::WindowOptions windowOptions;
  windowOptions.width = options.windowWidth;
  windowOptions.height = options.windowHeight;
  windowOptions.fullscreen = options.fullscreen;
  // Waiting on the display would hold bench times to its refresh rate.
  windowOptions.vsync = !offline && !roomPlayer;
  // A picture keeps smooth edges whatever draws it; a live or timed window keeps its pace.
  windowOptions.multisampleInSoftware = !options.screenshotPath.empty();
  std::string error;
  std::unique_ptr<engine::DesktopWindow> window = engine::DesktopWindow::Open(windowOptions, error);
  if (!window) {
    std::fprintf(stderr, "sortsmash: %s; use --headless to run without a display\n", error.c_str());
    return 1;
  }

  std::unique_ptr<engine::Clock> clock;
  if (offline || roomPlayer) {
    clock = std::make_unique<engine::VirtualClock>(1.0 / 60.0);
  } else {
    clock = std::make_unique<engine::SteadyClock>();
  }
  // Declared after the window, so it is destroyed before it, while the window is still open.
  engine::Engine engine(std::move(clock));
  engine::Random::InitState(options.seed);
  engine.guiEnabled = true;
  engine.SetScreenSize(window->drawableSize());

  engine::InputModule* input = engine::InputModule::Get();
  engine::UIModule::Get();
  auto& render = engine.Module<engine::RenderModule>();
  if (!render.Init(error)) {
    std::fprintf(stderr, "sortsmash: %s; use --headless to run without a display\n", error.c_str());
    return 1;
  }
  render.finishEachFrame = options.benchFrames > 0;
  engine::AudioModule::Get()->SetDevice(std::make_unique<engine::SdlAudioDevice>(options.mute));
  // This path returns before StartDesktopGame, so the loop and the EndDesktopGame call below
  // belong to the other runs only.
  if (roomPlayer) {
    RoomPlayerInWindow hooks(options, *window, engine, render, *input);
    return RunRoomPlayer(options, engine, &hooks);
  }

  if (!StartDesktopGame(engine, options)) {
    std::fprintf(stderr, "sortsmash: the game's first scene did not load\n");
    return 1;
  }

  // A bench count wins over the plain frame count. Live play never compares against either and
  // runs until it is closed or quits.
  const int framesToRun = options.benchFrames > 0 ? options.benchFrames : options.frames;
  std::vector<double> frameMs, renderMs;
  int frame = 0;
  int exitCode = 0;
  engine::FramePacer pacer;
  while (true) {
    Clock::time_point frameStart = Clock::now();
    pacer.BeginFrame();
    if (!window->PumpEvents(input->raw())) break;
    engine::Vector2 size = window->drawableSize();
    engine.SetScreenSize(size);
    engine.pixelsPerPoint = window->pixelsPerPoint();
    render.SetViewport(size);
    // A screenshot run draws only its last frames: the game itself runs the same either way.
    if (!options.screenshotPath.empty()) render.drawing = frame + 2 >= framesToRun;
    // Comes after the window's events and before Step, so that what the bot does counts in this
    // same frame.
    BeforeDesktopFrame(engine);
    engine.Step();
    ++frame;
    if (options.benchFrames > 0) {
      // Taken before Swap and the pacer, so the figure covers events, the bot and the step but no
      // waiting to present.
      frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
      renderMs.push_back(render.lastRenderSeconds() * 1000.0);
    }
    // Saved before any Swap, after which the back buffer's contents are no longer guaranteed. With
    // 10 frames to run, the ninth and tenth are drawn and the tenth is saved.
    if (!options.screenshotPath.empty() && frame >= framesToRun) {
      if (std::string saveError; !SaveScreenshot(*window, options.screenshotPath, saveError)) {
        std::fprintf(stderr, "sortsmash: %s\n", saveError.c_str());
        // A failed save still leaves through the normal teardown; only the exit code changes.
        exitCode = 1;
      }
      break;
    }
    if (engine.quitRequested) break;
    // An undrawn frame has nothing new to present.
    if (render.drawing) window->Swap();
    if (options.benchFrames > 0 && frame >= framesToRun) break;
    if (!offline) pacer.EndFrame();
  }
  // A bench run closed early still reports the frames it finished.
  if (options.benchFrames > 0) PrintBench(frameMs, renderMs, window->glRenderer(), window->samples());
  // Has to come before the return, which destroys the engine.
  EndDesktopGame();
  return exitCode;
}

}  // namespace app
