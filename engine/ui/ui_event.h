// A list of listeners that a widget invokes (a button's onClick, a slider's onValueChanged).
// Listeners added or removed while it is invoking take effect from the next Invoke; a listener
// removed during an Invoke is not called later in that Invoke.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener; ids are never reused by this event.
  int AddListener(Listener fn) {
    int id = nextId_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
  }
  // Returns whether a listener with that id was there.
  bool RemoveListener(int id) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](auto& l) { return l.first == id; });
    if (it == listeners_.end()) return false;
    listeners_.erase(it);
    return true;
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(Args... args) {
    std::vector<int> ids;
    ids.reserve(listeners_.size());
    for (auto& l : listeners_) ids.push_back(l.first);
    for (int id : ids) {
      auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](auto& l) { return l.first == id; });
      if (it == listeners_.end()) continue;
      Listener fn = it->second;  // the listener may remove itself
      fn(args...);
    }
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
