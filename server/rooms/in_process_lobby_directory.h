// The lobby directory of a server that runs alone: its own rooms are all there are, so every name
// that the room service has not taken is free and nothing ever arrives from elsewhere.
#pragma once

#include "server/rooms/lobby_directory.h"

namespace rooms {

class InProcessLobbyDirectory final : public LobbyDirectory {
 public:
  ClaimOutcome Claim(const RealmKey&, const ListedRoom&, uint64_t) override { return ClaimOutcome::Claimed; }
  void Publish(const RealmKey&, const ListedRoom&) override {}
  void Release(const RealmKey&, const std::string&) override {}
  const ListedRoom* FindRemote(const RealmKey&, std::string_view) const override { return nullptr; }
  void ForEachRemote(const RealmKey&, const std::function<void(const ListedRoom&)>&) const override {}
  void Poll(LobbyDirectoryListener&) override {}
};

}  // namespace rooms
