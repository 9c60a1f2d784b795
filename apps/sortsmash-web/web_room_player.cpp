#include "apps/sortsmash-web/web_room_player.h"

#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "apps/sortsmash/room_player_run.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/multiplayer/multiplayer_connect.h"

namespace web {
namespace {

// Real time one animation frame may spend on game frames that are late: the rest is the browser's.
constexpr double kTickBudgetMs = 12;
// A hidden page gets no animation frames, yet its room plays on: a timer runs the frames that are
// due instead (the browser may hold it to one call a second, so each call may catch up for longer).
constexpr int kHiddenTimerMs = 100;
constexpr double kHiddenTickBudgetMs = 100;

// clang-format off
EM_JS(void, ShowRoomResult, (const char* line), {
  const text = UTF8ToString(line);
  console.log(text);
  const pre = document.getElementById('autoplay-result');
  if (pre) pre.textContent = text;
});
EM_JS(void, ShowRoomStatus, (const char* line), {
  const status = document.getElementById('status');
  if (status) status.textContent = UTF8ToString(line);
});
EM_JS(void, SayGoodbyeOnPageHide, (), {
  window.addEventListener('pagehide', function() { _sortsmash_room_page_hidden(); });
});
EM_JS(void, KeepPlayingWhileHidden, (int ms), {
  Module.roomPlayerTimer = setInterval(function() {
    if (document.hidden) _sortsmash_room_hidden_tick();
  }, ms);
});
EM_JS(void, StopPlayingWhileHidden, (), {
  clearInterval(Module.roomPlayerTimer);
});
// clang-format on

struct PageRoomPlayer {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<app::RoomPlayerRun> run;
  double startMs = 0;
  app::RoomPlayerStage shownStage = app::RoomPlayerStage::Done;
  bool finished = false;  // the line is written
};
PageRoomPlayer* player = nullptr;

void ShowStage(app::RoomPlayerStage stage) {
  if (stage == player->shownStage) return;
  player->shownStage = stage;
  ShowRoomStatus((std::string("The room player: ") + app::RoomPlayerStageName(stage) + "...").c_str());
}

// The frames due by now; late ones catch up within `budgetMs`, one at a time.
void Tick(double budgetMs) {
  if (player->finished) return;
  const double tickStart = emscripten_get_now();
  app::RoomPlayerRun& run = *player->run;
  bool done = false;
  while (!done) {
    const double wall = (emscripten_get_now() - player->startMs) / 1000.0;
    done = run.Advance(wall, 1);
    if (run.NextDue() > wall || emscripten_get_now() - tickStart >= budgetMs) break;
  }
  ShowStage(run.stage());
  if (!done) return;
  player->finished = true;
  emscripten_cancel_main_loop();
  StopPlayingWhileHidden();
  ShowRoomStatus(run.ok() ? "The room player has played its game:"
                          : "The room player did not reach its end:");
  ShowRoomResult(run.result().ToJson().c_str());
  if (!run.ok()) engine::Log::Error("sortsmash: room player: " + run.result().error);
}

void AnimationFrame() {
  Tick(kTickBudgetMs);
}

}  // namespace

void StartRoomPlayer(const app::AppOptions& options) {
  player = new PageRoomPlayer;  // lives as long as the page
  player->engine = std::make_unique<engine::Engine>(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
  engine::Random::InitState(options.seed);
  // No embedded account server in a page: the accounts are the page's own server's.
  player->run = std::make_unique<app::RoomPlayerRun>(options, *player->engine, nullptr, nullptr);
  player->startMs = emscripten_get_now();
  SayGoodbyeOnPageHide();
  KeepPlayingWhileHidden(kHiddenTimerMs);
  ShowStage(player->run->stage());
  emscripten_set_main_loop(AnimationFrame, 0, false);
}

}  // namespace web

// The page is going away half-way: the room service is told goodbye (the WebSocket's close), so the
// room and the lobby see the player leave at once.
extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_room_page_hidden() {
  if (!web::player || web::player->run->Done()) return;
  if (game::MultiplayerConnect* connect = game::MultiplayerConnect::Instance; connect && connect->client())
    connect->Disconnect();
}

extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_room_hidden_tick() {
  if (web::player) web::Tick(web::kHiddenTickBudgetMs);
}
