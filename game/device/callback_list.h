// A callback field that several handlers can join and leave, run in the order they joined.
// A handler may leave (or others may) while the list runs; one that left is not called.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace game {

class CallbackList {
 public:
  using Id = int;

  Id Add(std::function<void()> handler) {
    Id id = nextId_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
  }
  bool Remove(Id id) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](auto& h) { return h.first == id; });
    if (it == handlers_.end()) return false;
    handlers_.erase(it);
    return true;
  }
  bool Contains(Id id) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [&](auto& h) { return h.first == id; });
  }
  int size() const { return static_cast<int>(handlers_.size()); }

  void operator()() {
    std::vector<Id> ids;
    for (auto& h : handlers_) ids.push_back(h.first);
    for (Id id : ids) {
      auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](auto& h) { return h.first == id; });
      if (it == handlers_.end()) continue;
      auto handler = it->second;  // the handler may remove itself
      handler();
    }
  }

 private:
  std::vector<std::pair<Id, std::function<void()>>> handlers_;
  Id nextId_ = 1;
};

}  // namespace game
