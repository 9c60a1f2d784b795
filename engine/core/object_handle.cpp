#include "engine/core/object_handle.h"

#include <cassert>

#include "engine/core/game_object.h"

namespace engine {

ObjectTable::~ObjectTable() = default;

ObjectHandle ObjectTable::Add(std::unique_ptr<GameObject> object) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& slot = slots_[index];
  assert(!slot.object);
  ++slot.generation;  // a new occupant never shares a generation with an older one
  slot.object = std::move(object);
  ++live_;
  return {.index1 = index + 1, .generation = slot.generation, .epoch = epoch_};
}

GameObject* ObjectTable::Resolve(ObjectHandle handle) const {
  // The epoch first: another engine's handle names a slot of that engine's table, and {} has none.
  if (handle.epoch != epoch_) return nullptr;
  const uint32_t index = handle.index1 - 1;  // an index1 of 0 wraps past every slot
  if (index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[index];
  return slot.generation == handle.generation ? slot.object.get() : nullptr;
}

void ObjectTable::Free(ObjectHandle handle) {
  if (!Resolve(handle)) return;
  Slot& slot = slots_[handle.index1 - 1];
  // Move out first so that a destructor that resolves handles already sees the slot empty.
  std::unique_ptr<GameObject> dying = std::move(slot.object);
  ++slot.generation;
  free_.push_back(handle.index1 - 1);
  --live_;
  dying.reset();
}

}  // namespace engine
