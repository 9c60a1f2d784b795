/*
 * Drives a RoomPlayerRun against the wall clock, prints its result once and turns it into an exit
 * code: 0 if the run succeeded, otherwise 1.
 */
#include "apps/sortsmash/room_player_mode.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "apps/sortsmash/embedded_account_server.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int RunRoomPlayer(const AppOptions& options) {
  engine::Engine engine(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
  // Seeded before the run exists, since RoomPlayerRun's constructor already starts the game.
  engine::Random::InitState(options.seed);
  return RunRoomPlayer(options, engine, nullptr);
}

int RunRoomPlayer(const AppOptions& options, engine::Engine& engine, RoomPlayerWindow* window) {
  RoomPlayerRun run(options, engine, window, StartEmbeddedAccountServer);
  const Clock::time_point start = Clock::now();
  const auto wall = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  bool shown = false;
  const auto show = [&] {
    std::printf("%s\n", run.result().ToJson().c_str());
    std::fflush(stdout);
    if (!run.ok()) std::fprintf(stderr, "sortsmash: room player: %s\n", run.result().error.c_str());
    shown = true;
  };
  while (!run.Advance(wall())) {
    if (run.Played() && !shown) show();  // the line goes out before the goodbye's frames
    // NextDue counts seconds from the same start as wall(); an absolute deadline keeps sleep
    // overshoot from adding up.
    std::this_thread::sleep_until(
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(run.NextDue())));
  }
  // Still unshown when, for example, a start-up failure lets the first Advance finish the goodbye
  // at once.
  if (!shown) show();
  return run.ok() ? 0 : 1;
}

}  // namespace app
