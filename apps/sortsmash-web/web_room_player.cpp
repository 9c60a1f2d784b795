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
// clang-format on

struct PageRoomPlayer {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<app::RoomPlayerRun> run;
  double startMs = 0;
  app::RoomPlayerStage shownStage = app::RoomPlayerStage::Done;
};
PageRoomPlayer* player = nullptr;

void ShowStage(app::RoomPlayerStage stage) {
  if (stage == player->shownStage) return;
  player->shownStage = stage;
  ShowRoomStatus((std::string("The room player: ") + app::RoomPlayerStageName(stage) + "...").c_str());
}

void Tick() {
  const double tickStart = emscripten_get_now();
  app::RoomPlayerRun& run = *player->run;
  bool done = false;
  // The frames due by now; late ones catch up within the budget, one at a time.
  while (!done) {
    const double wall = (emscripten_get_now() - player->startMs) / 1000.0;
    done = run.Advance(wall, 1);
    if (run.NextDue() > wall || emscripten_get_now() - tickStart >= kTickBudgetMs) break;
  }
  ShowStage(run.stage());
  if (!done) return;
  emscripten_cancel_main_loop();
  ShowRoomStatus(run.ok() ? "The room player has played its game:"
                          : "The room player did not reach its end:");
  ShowRoomResult(run.result().ToJson().c_str());
  if (!run.ok()) engine::Log::Error("sortsmash: room player: " + run.result().error);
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
  ShowStage(player->run->stage());
  emscripten_set_main_loop(Tick, 0, false);
}

}  // namespace web

// The page is going away half-way: the room service is told goodbye (the WebSocket's close), so the
// room and the lobby see the player leave at once.
extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_room_page_hidden() {
  if (!web::player || web::player->run->Done()) return;
  if (game::MultiplayerConnect* connect = game::MultiplayerConnect::Instance; connect && connect->client())
    connect->Disconnect();
}
