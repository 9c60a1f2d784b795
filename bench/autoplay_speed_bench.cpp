// How many times faster than real time the headless game runs: whole autoplay games on the
// virtual clock, game seconds played per wall-clock second, for the aiming bot and random taps.
//   build/bench/autoplay_speed_bench [games per mode, default 3]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "apps/sortsmash/autoplay_mode.h"
#include "bench/bench_help.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
  if (bench::PrintedHelp(
          argc, argv,
          "usage: autoplay_speed_bench [GAMES]\n"
          "  Whole autoplay games on the virtual clock, for the aiming bot and for random taps:\n"
          "  game seconds played per wall-clock second. GAMES per mode, default 3.\n"))
    return 0;
  const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  for (bool randomTaps : {false, true}) {
    double gameSeconds = 0, wallSeconds = 0;
    long long frames = 0;
    for (int seed = 1; seed <= games; ++seed) {
      const auto start = std::chrono::steady_clock::now();
      app::AutoplayResult r = app::PlayAutoplayGame(static_cast<uint64_t>(seed), randomTaps);
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      gameSeconds += r.gameSeconds;
      wallSeconds += wall;
      frames += r.frames;
      std::printf("%-8s seed %d: %s  wall %.3f s\n", randomTaps ? "random" : "bot", seed, r.ToJson().c_str(),
                  wall);
    }
    std::printf("%-8s %d games: %.1f game s in %.3f wall s = %.1fx real time, %.0f frames/s\n",
                randomTaps ? "random" : "bot", games, gameSeconds, wallSeconds, gameSeconds / wallSeconds,
                frames / wallSeconds);
  }
  return 0;
}
