// Handles to scene objects: a 1-based slot index and the slot's generation. {} is empty, and a
// handle to a destroyed object reads as empty because its slot's generation has moved on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class GameObject;

struct ObjectHandle {
  uint32_t index1 = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index1 != 0; }
  bool operator==(const ObjectHandle&) const = default;
};

// Owns every live GameObject of an engine. Freed slots are reused with a bumped generation.
class ObjectTable {
 public:
  ObjectTable() = default;
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;
  ~ObjectTable();

  ObjectHandle Add(std::unique_ptr<GameObject> object);
  GameObject* Resolve(ObjectHandle handle) const;
  void Free(ObjectHandle handle);  // deletes the object; its handles read as empty from now on
  size_t LiveCount() const { return live_; }

  // Every live object, in slot order (stable for objects that stay alive).
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (const Slot& s : slots_)
      if (s.object) fn(*s.object);
  }

 private:
  struct Slot {
    std::unique_ptr<GameObject> object;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace engine
