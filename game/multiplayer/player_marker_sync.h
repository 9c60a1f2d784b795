// Shows every player where the others stand: the creator of a player's networked marker sends its
// position ten times a second on the marker's own network view, and the other peers move their
// copy there. Only the creator's positions are taken. The creator does not see its own marker,
// which sits at its camera.
#pragma once

#include "engine/core/component.h"

namespace game {

class PlayerMarkerSync : public engine::Component {
 public:
  static constexpr float kSendInterval = 0.1f;  // seconds
  static constexpr const char* kPositionCall = "PlayerPositionRPC";

  void Start() override;
  void Update() override;

 private:
  bool IsOwnMarker() const;
  float sinceSent_ = 0;
};

}  // namespace game
