// Remembers how a prop's pieces sit when the prop is whole, so that a smashed prop going back to
// its pool can be put together again: a glass bottle's look is its shards, a plastic item's look
// its intact model, and a prop drawn from the pool again must ride looking whole.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace game {

class PropRestLayout : public engine::Component {
 public:
  void Awake() override;
  // Puts every piece (all children but the smash and hit markers, the last two) back as it was
  // when the prop woke: place, activity, body kinematic or not, colliders on or off.
  void Reassemble();

 private:
  struct Piece {
    engine::Vector3 localPosition;
    engine::Quaternion localRotation;
    bool active = true;
    bool kinematic = false;
    std::vector<bool> collidersEnabled;
  };
  std::vector<Piece> pieces_;
};

}  // namespace game
