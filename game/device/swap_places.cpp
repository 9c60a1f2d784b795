#include "game/device/swap_places.h"

#include <utility>

#include "engine/core/random.h"

namespace game {

void swapPlaces::Start() {
  ChildPropPos.clear();
  for (engine::Transform* child : transform().children()) ChildPropPos.emplace_back(&child->gameObject());
  reshuffle(ChildPropPos);
  reLocate();
}

void swapPlaces::reshuffle(std::vector<engine::Handle<engine::GameObject>>& list) {
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    int j = engine::Random::Range(i, n);
    std::swap(list[i], list[j]);
  }
}

void swapPlaces::reLocate() {
  // Every source place is read before any child moves, so the children exchange their places
  // rather than piling up on the ones moved first.
  std::vector<engine::Vector3> places;
  for (auto& source : ChildPropPos) {
    engine::GameObject* o = source.get();
    places.push_back(o ? o->transform().position() : engine::Vector3{});
  }
  const auto& children = transform().children();
  std::vector<engine::Transform*> targets(children.begin(), children.end());
  for (size_t i = 0; i < targets.size() && i < places.size(); ++i) {
    if (ChildPropPos[i]) targets[i]->SetPosition(places[i]);
  }
}

}  // namespace game
