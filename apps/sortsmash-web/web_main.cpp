// sortsmash-web: the game in the browser, from the same sources as the desktop game. The page's
// query chooses what runs: without `autoplay` the game itself, drawn on the page's canvas from its
// front door; `?autoplay=1&seed=N&games=N` walks the bot through the whole road on the game's
// virtual clock, as many frames as fit in each animation frame, and writes its JSON line to the
// console and into <pre id="autoplay-result">; `&draw=1` draws the bot as it plays (the last of
// each animation frame's frames), `&frames=N` draws it and stops it (or the game, then on the
// virtual clock) at frame N; `&bench-frames=N` times N drawn frames and writes their times as
// the line instead; `?demo=1` and `?prop-sheet=1` show the renderer's showcase and the props'
// contact sheet.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "apps/sortsmash-web/web_game.h"
#include "apps/sortsmash/app_options.h"
#include "apps/sortsmash/app_setup.h"
#include "apps/sortsmash/autoplay_mode.h"
#include "engine/core/log.h"
#include "engine/storage/settings.h"

namespace {

// Real time one animation frame may spend on game frames: the rest is the browser's.
constexpr double kTickBudgetMs = 12;

EM_JS(char*, PageQuery, (), { return allocateUTF8(location.search); });
EM_JS(char*, PageOrigin, (), { return allocateUTF8(location.origin); });
EM_JS(void, ShowResult, (const char* line), {
  const text = UTF8ToString(line);
  console.log(text);
  const pre = document.getElementById('autoplay-result');
  if (pre) pre.textContent = text;
});
EM_JS(void, ShowStatus, (const char* line), {
  const status = document.getElementById('status');
  if (status) status.textContent = UTF8ToString(line);
});

// The player's files under /data (XDG_DATA_HOME) live in the browser's storage (IndexedDB): read
// in before the game starts, so that a reload keeps the profile; each write goes back (the
// engine's atomic file writes copy it).
// clang-format off
EM_JS(void, MountPlayerDataThenStart, (), {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  FS.syncfs(true, function(error) {
    if (error) console.warn('SortSmash: no stored player data (' + error + '); starting afresh');
    _sortsmash_start();
  });
});
// clang-format on

std::string TakeText(char* text) {
  std::string out(text ? text : "");
  free(text);
  return out;
}

std::map<std::string, std::string> ParseQuery(const std::string& search) {
  std::map<std::string, std::string> query;
  size_t start = search.empty() || search[0] != '?' ? 0 : 1;
  while (start < search.size()) {
    size_t end = search.find('&', start);
    if (end == std::string::npos) end = search.size();
    std::string pair = search.substr(start, end - start);
    size_t eq = pair.find('=');
    query.emplace(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
    start = end + 1;
  }
  return query;
}

// A whole number from the query, or the fallback for one that is missing or not a number.
long long Number(const std::map<std::string, std::string>& query, const std::string& key, long long fallback,
                 long long lo, long long hi) {
  auto it = query.find(key);
  if (it == query.end() || it->second.empty()) return fallback;
  char* end = nullptr;
  long long n = std::strtoll(it->second.c_str(), &end, 10);
  return *end == '\0' && n >= lo && n <= hi ? n : fallback;
}

std::unique_ptr<app::AutoplayRun> run;

void Tick() {
  double start = emscripten_get_now();
  bool ended = false;
  while (!ended && emscripten_get_now() - start < kTickBudgetMs) ended = run->Advance(60);
  if (!ended) return;
  emscripten_cancel_main_loop();
  ShowStatus(run->result().finished ? "The bot has played its games:" : "The bot did not reach the end:");
  ShowResult(run->result().ToJson().c_str());
  if (!run->result().finished) engine::Log::Error("sortsmash: the autoplay games did not reach their end");
}

}  // namespace

int main() {
  setenv("XDG_DATA_HOME", "/data", 1);
  MountPlayerDataThenStart();
  return 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_start() {
  auto query = ParseQuery(TakeText(PageQuery()));
  app::AppOptions options;
  options.profile = "browser";
  options.seed = static_cast<uint64_t>(Number(query, "seed", 1, 0, 1LL << 53));
  options.games = static_cast<int>(Number(query, "games", 1, 1, 100));
  app::SetUpTerminalLog(options);
  if (std::string error = app::SetUpPlayerData(options); !error.empty()) engine::Log::Error(error);
  // Accounts and leaderboards on the page's own server.
  engine::Settings::Instance().Set("accounts.url", TakeText(PageOrigin()));
  const auto autoplayKey = query.find("autoplay");
  const bool autoplay = autoplayKey != query.end() && autoplayKey->second != "0";
  options.autoplayRandom = autoplay && autoplayKey->second == "random";
  app::WebDrawOptions draw;
  draw.stopAtFrame = Number(query, "frames", 0, 1, 1LL << 40);
  draw.benchFrames = static_cast<int>(Number(query, "bench-frames", 0, 1, 100000));
  const bool drawn =
      !autoplay || Number(query, "draw", 0, 0, 1) == 1 || draw.benchFrames > 0 || draw.stopAtFrame > 0;
  if (autoplay && !drawn) {
    ShowStatus("The bot is playing...");
    run = std::make_unique<app::AutoplayRun>(options.seed, options.autoplayRandom, options.games);
    emscripten_set_main_loop(Tick, 0, false);
    return;
  }
  auto report = [](const std::string& status, const std::string& line) {
    ShowStatus(status.c_str());
    if (!line.empty()) ShowResult(line.c_str());
  };
  options.demo = query.count("demo") > 0;
  options.propSheet = query.count("prop-sheet") > 0;
  std::string error;
  const bool started = autoplay ? app::StartDrawnAutoplay(options, draw, report, error)
                                : app::StartWebGame(options, draw, report, error);
  if (!started) {
    engine::Log::Error("sortsmash: " + error);
    ShowStatus(("SortSmash cannot start here: " + error).c_str());
  }
}
