// One room service on a fake outbox, with helpers to greet peers and read what they were sent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/server/rooms/fake_outbox.h"

namespace rooms {

class RoomServiceFixture : public ::testing::Test {
 protected:
  RoomServiceFixture() {
    options_.log = [this](std::string_view line) { log_.emplace_back(line); };
    options_.allowUnticketed = true;  // these tests are about rooms; tickets have their own
    service_ = std::make_unique<RoomService>(options_, outbox_);
  }
  void Send(PeerId peer, const Message& m, double now = 0) { service_->OnReceive(peer, Encode(m), now); }
  void Greet(PeerId peer, const std::string& name) {
    service_->OnConnect(peer, "127.0.0.1:" + std::to_string(peer), 0);
    Send(peer, Hello{"v1", 0, name});
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  size_t Count(PeerId peer) const { return outbox_.inbox.count(peer) ? outbox_.inbox.at(peer).size() : 0; }

  RoomServiceOptions options_;
  FakeOutbox outbox_;
  std::vector<std::string> log_;
  std::unique_ptr<RoomService> service_;
};

}  // namespace rooms
