/*
 * Races one client per distinct server and reports the region of the first to connect, or the last
 * failure's cause once every probe has failed. Start fills the probes, their callbacks settle the
 * result, and Finish sets them aside for ReleaseFinished to destroy. A lone candidate's answer is
 * also delivered by ReleaseFinished, so the search depends on its owner calling it.
 */
#include "game/multiplayer/best_region_finder.h"

#include <string>

#include "engine/core/log.h"
#include "game/multiplayer/room_settings.h"

namespace game {

namespace {

// A region without a server of its own falls back to the default one, so all such regions become
// one candidate.
platform::RoomEndpoint EndpointOf(const platform::RoomClientSettings& settings, int region) {
  auto it = settings.regionServers.find(region);
  return it == settings.regionServers.end() ? settings.server : it->second;
}

bool SameEndpoint(const platform::RoomEndpoint& a, const platform::RoomEndpoint& b) {
  return a.host == b.host && a.port == b.port;
}

}  // namespace

void BestRegionFinder::Start(const platform::RoomClientSettings& settings, const char* gameVersion,
                             Found onFound, Failed onFailed) {
  Cancel();
  onFound_ = std::move(onFound);
  onFailed_ = std::move(onFailed);
  failures_ = 0;
  running_ = true;

  std::vector<std::pair<int, platform::RoomEndpoint>> candidates;
  for (const RoomRegion& region : kRoomRegions) {
    platform::RoomEndpoint endpoint = EndpointOf(settings, region.code);
    bool known = false;
    for (const auto& [code, seen] : candidates) known = known || SameEndpoint(seen, endpoint);
    if (!known) candidates.emplace_back(region.code, endpoint);
  }
  if (candidates.size() == 1) {
    // Nothing to compare: the answer comes with the next pump, like any other.
    answerNow_ = true;
    answer_ = candidates.front().first;
    return;
  }
  for (const auto& [regionCode, endpoint] : candidates) {
    int code = regionCode;  // a lambda captures a variable, not a structured binding
    platform::RoomClientSettings probeSettings = settings;
    probeSettings.server = endpoint;
    probeSettings.regionServers.clear();
    Probe probe{code, std::make_unique<platform::RoomClient>(probeSettings)};
    platform::RoomClient& client = *probe.client;
    client.SetPreferredRegion(code);
    client.OnConnectedToMaster = [this, code] {
      if (!running_) return;
      engine::Log::Info("Best region: " + std::to_string(code));
      // The handler is moved out and the search closed before it runs, so a new search started
      // from it keeps its own handlers.
      Found found = std::move(onFound_);
      Finish();
      if (found) found(code);
    };
    client.OnFailedToConnect = [this](platform::DisconnectCause cause) {
      // With three probes the first two failures stop here (1 < 3, 2 < 3) and the third reports
      // its cause.
      if (!running_ || ++failures_ < static_cast<int>(probes_.size())) return;
      Failed failed = std::move(onFailed_);
      Finish();
      if (failed) failed(cause);
    };
    probes_.push_back(std::move(probe));
  }
  // Connecting waits until every probe is listed, because the failure callback compares its count
  // with the list's size.
  for (Probe& probe : probes_) probe.client->ConnectUsingSettings(gameVersion);
}

void BestRegionFinder::ReleaseFinished() {
  if (answerNow_) {
    answerNow_ = false;
    running_ = false;
    if (Found found = std::move(onFound_)) found(answer_);
  }
  finished_.clear();  // their destructors say goodbye to the servers that answered
}

void BestRegionFinder::Finish() {
  running_ = false;
  // A probe's client is inside its own callback here: it is closed on the next frame.
  for (Probe& probe : probes_) finished_.push_back(std::move(probe));
  probes_.clear();
}

// Drops both handlers, so neither runs for the cancelled search; its probes stay in finished_
// until the next ReleaseFinished.
void BestRegionFinder::Cancel() {
  answerNow_ = false;
  if (running_) Finish();
  onFound_ = nullptr;
  onFailed_ = nullptr;
}

}  // namespace game
