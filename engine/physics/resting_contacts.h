// Bullet runs the narrow phase every step for a body asleep on something that never moves (a prop
// lying on the floor under the belt) and finds the same contact every time. This keeps such
// pairs: once a pass leaves the contact exactly as it was, later passes would too, so they are
// skipped (the points age as a pass would age them) until the body wakes or the world changes.
// The simulation is the same to the bit; it only stops paying for passes that change nothing.
// Nothing outside this folder includes it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <unordered_map>

namespace engine {

class RestingContacts {
 public:
  // The dispatcher's near callback: the pair's narrow phase, or nothing for a settled pair.
  void Process(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  // Something fixed moved, or bodies were rebuilt or re-added: every pair settles again.
  void Forget() { settled_.clear(); }
  int settledCount() const { return static_cast<int>(settled_.size()); }
  void SetEnabled(bool on) {
    enabled_ = on;
    Forget();
  }

 private:
  bool enabled_ = true;
  struct Settled {
    const btCollisionObject* a;
    const btCollisionObject* b;
  };
  std::unordered_map<const btCollisionAlgorithm*, Settled> settled_;
};

}  // namespace engine
