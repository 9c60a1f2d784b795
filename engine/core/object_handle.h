// Handles to scene objects: the issuing engine's epoch, a 1-based slot index and the slot's
// generation. {} is empty. A handle reads as empty in any engine but the one that issued it (each
// engine has its own epoch, never reused in the process), and once its object is destroyed,
// because its slot's generation has moved on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class GameObject;

struct ObjectHandle {
  uint32_t index1 = 0;
  uint32_t generation = 0;
  uint32_t epoch = 0;  // the engine that issued it; 0 only in {}, so {} resolves nowhere
  explicit operator bool() const { return index1 != 0; }
  bool operator==(const ObjectHandle&) const = default;
};
static_assert(sizeof(ObjectHandle) == 12, "handles are copied by value everywhere");

// Owns every live GameObject of an engine. Freed slots are reused with a bumped generation.
class ObjectTable {
 public:
  explicit ObjectTable(uint32_t epoch) : epoch_(epoch) {}
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;
  ~ObjectTable();

  ObjectHandle Add(std::unique_ptr<GameObject> object);
  GameObject* Resolve(ObjectHandle handle) const;
  void Free(ObjectHandle handle);  // deletes the object; its handles read as empty from now on
  size_t LiveCount() const { return live_; }
  uint32_t epoch() const { return epoch_; }

  // Every live object, in slot order (stable for objects that stay alive).
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (const Slot& s : slots_)
      if (s.object) fn(*s.object);
  }
  // The first live object in slot order for which `pred` holds, or null; the walk stops there.
  template <class Pred>
  GameObject* FindFirst(Pred&& pred) const {
    for (const Slot& s : slots_)
      if (s.object && pred(*s.object)) return s.object.get();
    return nullptr;
  }

 private:
  struct Slot {
    std::unique_ptr<GameObject> object;
    uint32_t generation = 0;
  };
  uint32_t epoch_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace engine
