// Marks a scene object as networked: its network ID is the same on every peer, and remote calls
// sent to that ID run the handler registered here under the call's name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "platform/rooms/remote_call.h"

namespace platform {

class RoomClient;

class NetworkView : public engine::Component {
 public:
  using Handler = std::function<void(const RemoteCallInfo&)>;

  int viewID = 0;            // scene views take 1..999; networked creations actor * 1000 + n
  int creatorActor = 0;      // 0 for views placed by the scene
  std::string templateName;  // set on networked creations

  // A call whose arguments are not exactly `types` is logged and dropped before the handler runs.
  void RegisterRemoteCall(std::string name, std::vector<RemoteValueType> types, Handler handler);
  // Runs the named handler; false (and a log line) when the name or the argument types are unknown.
  bool Invoke(const RemoteCallInfo& call);

  RoomClient* client() const { return client_; }

  void OnDestroy() override;

 private:
  friend class RoomClient;
  struct Entry {
    std::vector<RemoteValueType> types;
    Handler handler;
  };
  std::map<std::string, Entry, std::less<>> handlers_;
  RoomClient* client_ = nullptr;
};

}  // namespace platform
