// A response wired in the scene: an ordered list of parameterless callbacks, invoked in order.
#pragma once

#include <functional>
#include <vector>

namespace game {

class EventResponse {
 public:
  void AddListener(std::function<void()> callback) { callbacks_.push_back(std::move(callback)); }
  void RemoveAllListeners() { callbacks_.clear(); }
  void Invoke() const {
    auto callbacks = callbacks_;  // a callback may rewire the response
    for (const auto& cb : callbacks)
      if (cb) cb();
  }
  size_t size() const { return callbacks_.size(); }

 private:
  std::vector<std::function<void()>> callbacks_;
};

}  // namespace game
