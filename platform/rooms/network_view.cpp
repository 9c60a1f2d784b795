/*
 * Holds the remote call handlers of one networked object and runs them by name. Invoke looks up
 * the call's name, compares the argument types one by one with the registered list, and only then
 * runs the handler.
 */
#include "platform/rooms/network_view.h"

#include "engine/core/log.h"
#include "platform/rooms/room_client.h"

namespace platform {

bool RemoteCallInfo::Matches(const std::vector<RemoteValueType>& types) const {
  if (types.size() != args.size()) return false;
  for (size_t i = 0; i < types.size(); ++i)
    if (rooms::TypeOf(args[i]) != types[i]) return false;
  return true;
}

void NetworkView::RegisterRemoteCall(std::string name, std::vector<RemoteValueType> types, Handler handler) {
  // Registering a name again replaces both its types and its handler.
  handlers_[std::move(name)] = Entry{std::move(types), std::move(handler)};
}

bool NetworkView::Invoke(const RemoteCallInfo& call) {
  auto it = handlers_.find(call.name);
  if (it == handlers_.end()) {
    engine::Log::Warning("rooms: remote call \"" + call.name + "\" has no handler on network ID " +
                         std::to_string(viewID) + "; dropped");
    return false;
  }
  if (!call.Matches(it->second.types)) {
    engine::Log::Warning("rooms: remote call \"" + call.name + "\" from actor " +
                         std::to_string(call.senderActor) + " has the wrong arguments; dropped");
    return false;
  }
  Handler handler = it->second.handler;  // the handler may re-register or destroy this view
  handler(call);
  return true;
}

void NetworkView::OnDestroy() {
  // client_ is null for a view that was never registered, or whose client was destroyed first.
  if (client_) client_->UnregisterView(*this);
}

}  // namespace platform
