// Finds the best region of the room service: every distinct server the regions name is asked at
// once, and the region whose server welcomes us first wins. Regions that share one server are one
// candidate, the first of them in the region screen's order; with a single server for every
// region the answer is that region at once, without asking.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rooms/room_client.h"

namespace game {

class BestRegionFinder {
 public:
  using Found = std::function<void(int region)>;
  using Failed = std::function<void(platform::DisconnectCause cause)>;

  // Exactly one of the two runs, on a later frame (never inside Start).
  void Start(const platform::RoomClientSettings& settings, const char* gameVersion, Found onFound,
             Failed onFailed);
  bool running() const { return running_; }
  // Closes the probes of a search that has ended; called once a frame by the owner.
  void ReleaseFinished();
  void Cancel();

 private:
  struct Probe {
    int region = 0;
    std::unique_ptr<platform::RoomClient> client;
  };
  void Finish();

  std::vector<Probe> probes_;
  std::vector<Probe> finished_;
  Found onFound_;
  Failed onFailed_;
  int failures_ = 0;
  bool running_ = false;
  bool answerNow_ = false;
  int answer_ = 0;
};

}  // namespace game
