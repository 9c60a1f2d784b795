// A remote call as a handler receives it: who sent it, to which network view, its name and its
// typed arguments. Handlers read arguments through Get, which is null on a type mismatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "protocol/room_protocol.h"

namespace platform {

using RemoteValue = rooms::Value;
using RemoteValueType = rooms::ValueType;

struct RemoteCallInfo {
  int senderActor = 0;
  int viewId = 0;
  std::string name;
  std::vector<RemoteValue> args;

  template <class T>
  const T* Get(size_t index) const {
    return index < args.size() ? std::get_if<T>(&args[index]) : nullptr;
  }
  // True when the arguments are exactly these types, in this order.
  bool Matches(const std::vector<RemoteValueType>& types) const;
};

inline rooms::Vec3 ToWire(engine::Vector3 v) {
  return {v.x, v.y, v.z};
}
inline engine::Vector3 FromWire(rooms::Vec3 v) {
  return {v.x, v.y, v.z};
}
inline rooms::Quat ToWire(engine::Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
inline engine::Quaternion FromWire(rooms::Quat q) {
  return {q.x, q.y, q.z, q.w};
}

}  // namespace platform
