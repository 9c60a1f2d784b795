/*
 * Takes a snapshot of each piece on waking and writes it back on request. Pieces are matched by
 * child index and colliders by their order on the child, so neither order may change between the
 * two calls.
 */
#include "game/conveyor/prop_rest_layout.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace game {

namespace {
// The last two children are not pieces: with 7 children the pieces are 0 to 4, with two or fewer
// there are none.
int PieceCount(const engine::Transform& prop) {
  return prop.childCount() > 2 ? prop.childCount() - 2 : 0;
}
}  // namespace

void PropRestLayout::Awake() {
  pieces_.clear();
  const engine::Transform& prop = transform();
  for (int i = 0; i < PieceCount(prop); ++i) {
    engine::GameObject& child = prop.GetChild(i).gameObject();
    Piece piece{
        child.transform().localPosition(), child.transform().localRotation(), child.activeSelf(), false, {}};
    if (auto* body = child.GetComponent<engine::Rigidbody>()) piece.kinematic = body->isKinematic();
    for (auto* collider : child.GetComponents<engine::Collider>())
      piece.collidersEnabled.push_back(collider->enabled());
    pieces_.push_back(std::move(piece));
  }
}

void PropRestLayout::Reassemble() {
  engine::Transform& prop = transform();
  // If children were added or removed since waking, only the indexes present on both sides are
  // restored.
  const int count = std::min<int>(PieceCount(prop), static_cast<int>(pieces_.size()));
  for (int i = 0; i < count; ++i) {
    const Piece& piece = pieces_[i];
    engine::GameObject& child = prop.GetChild(i).gameObject();
    if (auto* body = child.GetComponent<engine::Rigidbody>()) {
      // Motion left over from the smash is cleared, or a non-kinematic piece would go on drifting.
      body->SetVelocity(engine::Vector3::Zero());
      body->SetAngularVelocity(engine::Vector3::Zero());
      body->SetIsKinematic(piece.kinematic);
    }
    auto colliders = child.GetComponents<engine::Collider>();
    for (size_t c = 0; c < colliders.size() && c < piece.collidersEnabled.size(); ++c)
      colliders[c]->SetEnabled(piece.collidersEnabled[c]);
    child.transform().SetLocalPosition(piece.localPosition);
    child.transform().SetLocalRotation(piece.localRotation);
    child.SetActive(piece.active);
  }
}

}  // namespace game
