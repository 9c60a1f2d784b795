// A single-player session in "Level" without menus: the objective and summary confirmations are
// given at once, the props ride the belt untouched, and one JSON line sums the game up. Analytics
// go to the current profile's data directory, which the caller has set up.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct SessionOnlyOptions {
  uint64_t seed = 1;
  double maxSeconds = 3600.0;  // game seconds after which the run stops even if the game goes on
};

struct SessionSummary {
  int stages = 0;
  int goodCollected = 0;
  int badCollected = 0;
  int score = 0;
  double gameSeconds = 0;
  long long frames = 0;
  bool gameOver = false;
};

SessionSummary PlaySessionOnly(const SessionOnlyOptions& options);
std::string SummaryLine(const SessionSummary& summary);  // the JSON line, without a newline
int RunSessionOnly(const SessionOnlyOptions& options);   // plays and prints the line

}  // namespace app
