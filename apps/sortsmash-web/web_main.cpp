// sortsmash-web: the game in the browser, from the same sources as the desktop game. The page's
// query chooses what runs: without `autoplay` the game itself, drawn on the page's canvas from its
// front door; `?autoplay=1&seed=N&games=N` walks the bot through the whole road on the game's
// virtual clock, as many frames as fit in each animation frame, and writes its JSON line to the
// console and into <pre id="autoplay-result">; `&draw=1` draws the bot as it plays (the last of
// each animation frame's frames), `&frames=N` draws it and stops it (or the game, then on the
// virtual clock) at frame N; `&bench-frames=N` times N drawn frames and writes their times as
// the line instead; `?demo=1` and `?prop-sheet=1` show the renderer's showcase and the props'
// contact sheet; `verbose=1`, `mute=1`, `placement=guided` and `gyro-rig=1` are the window's
// --verbose, --mute, --placement guided and --gyro-rig. With `&room=NAME` the room player plays
// that room's game instead (web_room_player.h; the query's keys are in README.md, "Play in a
// browser").
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/sortsmash-web/web_game.h"
#include "apps/sortsmash-web/web_room_player.h"
#include "apps/sortsmash/app_options.h"
#include "apps/sortsmash/app_setup.h"
#include "apps/sortsmash/autoplay_mode.h"
#include "apps/sortsmash/room_player_run.h"
#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "platform/web/web_input.h"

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

// A query's value as it was before the URL encoded it: %XX is the byte XX, + a space.
std::string Decode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The query's keys and their decoded values; a key given twice keeps each value, in order.
std::multimap<std::string, std::string> ParseQuery(const std::string& search) {
  std::multimap<std::string, std::string> query;
  size_t start = search.empty() || search[0] != '?' ? 0 : 1;
  while (start < search.size()) {
    size_t end = search.find('&', start);
    if (end == std::string::npos) end = search.size();
    std::string pair = search.substr(start, end - start);
    size_t eq = pair.find('=');
    query.emplace(Decode(pair.substr(0, eq)), eq == std::string::npos ? "" : Decode(pair.substr(eq + 1)));
    start = end + 1;
  }
  return query;
}

using Query = std::multimap<std::string, std::string>;

// The first value of `key`, or "" when it is missing.
std::string Text(const Query& query, const std::string& key) {
  auto it = query.find(key);
  return it == query.end() ? "" : it->second;
}

// A flag: given, and not "0".
bool Flag(const Query& query, const std::string& key) {
  return query.count(key) && Text(query, key) != "0";
}

// A whole number from the query, or the fallback for one that is missing or not a number.
long long Number(const Query& query, const std::string& key, long long fallback, long long lo, long long hi) {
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

// The room player's options from the query: its keys are the desktop's flags of the same names
// (`room=NAME` is `--room NAME`, `create=1` is `--create`), read by the desktop's own parser with
// its checks and its words. False, with the reason shown, when it refuses them.
bool RoomOptions(const Query& query, app::AppOptions& options) {
  std::vector<std::string> args = {"--autoplay"};
  for (const char* key : {"room", "players", "room-password", "name", "leave-after", "seconds", "set"})
    for (auto [it, end] = query.equal_range(key); it != end; ++it) {
      args.push_back(std::string("--") + key);
      args.push_back(it->second);
    }
  if (Flag(query, "create")) args.push_back("--create");
  app::ParseResult parsed = app::ParseAppOptions(args);
  if (!parsed.error.empty()) {
    // The line a room player that gave up writes, so that whoever waits for it need not wait on.
    app::RoomPlayerResult refused;
    refused.room = Text(query, "room");
    refused.error = "the query is refused: " + parsed.error;
    engine::Log::Error("sortsmash: room player: " + refused.error);
    ShowStatus("The room player did not start:");
    ShowResult(refused.ToJson().c_str());
    return false;
  }
  parsed.options.profile = options.profile;
  parsed.options.seed = options.seed;
  parsed.options.games = options.games;
  options = parsed.options;
  return true;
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
  // The page's own flags, as the window's --verbose, --mute and --gyro-rig: every log line on the
  // console, no sound at all, the gyroscope rig's scene instead of the game.
  options.verbose = Flag(query, "verbose");
  options.mute = Flag(query, "mute");
  options.gyroRig = Flag(query, "gyro-rig");
  const bool autoplay = Flag(query, "autoplay");
  const bool roomPlayer = autoplay && query.count("room");
  if (roomPlayer && !RoomOptions(query, options)) return;
  // A bot's run may shorten the game (set=session.startSeconds=8), as --set does on the desktop.
  if (autoplay && !roomPlayer)
    for (auto [it, end] = query.equal_range("set"); it != end; ++it)
      options.settingOverrides.push_back(it->second);
  app::SetUpTerminalLog(options);
  if (std::string error = app::SetUpPlayerData(options); !error.empty()) {
    engine::Log::Error(error);
    ShowStatus(error.c_str());
    return;
  }
  // Accounts and leaderboards on the page's own server, whatever a setting said.
  engine::Settings::Instance().Set("accounts.url", TakeText(PageOrigin()));
  // placement=guided: the belt is placed through the tutorial, as --placement guided.
  if (query.count("placement")) engine::Settings::Instance().Set("placement", Text(query, "placement"));
  if (roomPlayer) return web::StartRoomPlayer(options);
  options.autoplayRandom = autoplay && Text(query, "autoplay") == "random";
  app::WebDrawOptions draw;
  draw.stopAtFrame = Number(query, "frames", 0, 1, 1LL << 40);
  draw.benchFrames = static_cast<int>(Number(query, "bench-frames", 0, 1, 100000));
  const bool drawn = !autoplay || Flag(query, "draw") || draw.benchFrames > 0 || draw.stopAtFrame > 0;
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
  // The player's own mouse, touches and keys; the bot's runs take none.
  if (!autoplay) platform::StartWebInput({.canvas = app::kCanvasTarget});
  std::string error;
  const bool started = autoplay ? app::StartDrawnAutoplay(options, draw, report, error)
                                : app::StartWebGame(options, draw, report, error);
  if (!started) {
    engine::Log::Error("sortsmash: " + error);
    ShowStatus(("SortSmash cannot start here: " + error).c_str());
  }
}
