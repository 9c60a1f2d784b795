// The admin door's view of the room server: a listing gathered from every loop, and a room's
// closing or a player's removal carried out by the loop that serves the room.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "server/rooms/room_server.h"

namespace rooms {
namespace {

using server::AdminOutcome;
using server::AdminResult;
using server::AdminRoom;
using server::AdminRoomRef;

// One listing across the loops: each fills its own slot; the last to finish answers.
struct Gathering {
  std::mutex mutex;
  std::vector<AdminRoom> rooms;
  // Set to the number of loops before the first task is posted, so a loop that finishes early
  // cannot bring it to zero while others are still to be asked.
  int left = 0;
  int answered = 0;
  std::function<void(std::optional<std::vector<AdminRoom>>)> done;

  // Null stands for a loop that takes no work: it adds no rooms but still counts down, or the
  // listing would never be answered.
  void Add(std::vector<AdminRoom>* found) {
    std::unique_lock lock(mutex);
    if (found) {
      ++answered;
      for (AdminRoom& r : *found) rooms.push_back(std::move(r));
    }
    if (--left > 0) return;
    std::vector<AdminRoom> all = std::move(rooms);
    bool any = answered > 0;
    // The sort and the callback run outside the mutex; the count has reached zero, so no other
    // loop will call Add.
    lock.unlock();
    std::sort(all.begin(), all.end(), [](const AdminRoom& a, const AdminRoom& b) {
      return std::tie(a.name, a.region, a.gameVersion) < std::tie(b.name, b.region, b.gameVersion);
    });
    // One loop that answered is enough for a list, even an empty one; nullopt means that none did.
    if (any) {
      done(std::move(all));
    } else {
      done(std::nullopt);
    }
  }
};

// An empty region or game version in the reference matches every room of that name.
bool Names(const AdminRoomRef& ref, const AdminRoom& room) {
  return room.name == ref.name && (ref.region.empty() || ref.region == room.region) &&
         (ref.gameVersion.empty() || ref.gameVersion == room.gameVersion);
}

}  // namespace

void RoomServer::ListRooms(std::function<void(std::optional<std::vector<AdminRoom>>)> done) {
  int loops = LoopsTaking();
  // With no loop to call Add, the answer has to be given here.
  if (loops == 0) return done(std::nullopt);
  auto gathering = std::make_shared<Gathering>();
  gathering->left = loops;
  gathering->done = std::move(done);
  for (int loop = 0; loop < loops; ++loop) {
    bool posted = PostToLoop(loop, [gathering](RoomService& service) {
      std::vector<AdminRoom> found;
      service.AppendAdminRooms(found);
      gathering->Add(&found);
    });
    if (!posted) gathering->Add(nullptr);
  }
}

void RoomServer::ActOnRoom(AdminRoomRef ref,
                           std::function<AdminResult(RoomService&, const AdminRoomRef&)> act,
                           std::function<void(AdminResult)> done) {
  // Runs on the thread that completes the listing: a loop's, or the caller's if the last post was
  // turned down.
  ListRooms([this, ref, act = std::move(act),
             done = std::move(done)](std::optional<std::vector<AdminRoom>> rooms) mutable {
    if (!rooms) return done({AdminOutcome::NotRunning});
    std::vector<const AdminRoom*> named;
    for (const AdminRoom& r : *rooms)
      if (Names(ref, r)) named.push_back(&r);
    if (named.empty()) return done({AdminOutcome::NoSuchRoom});
    // A room "duel" in both eu and us, asked for without a region, gives two matches, and neither
    // is touched.
    if (named.size() > 1) return done({AdminOutcome::AmbiguousRoom});
    // The room's own realm from here on, so that its loop acts on that room alone.
    AdminRoomRef exact{named.front()->name, named.front()->region, named.front()->gameVersion};
    // Shared because both the task and the refused post below need the callback.
    auto answer = std::make_shared<std::function<void(AdminResult)>>(std::move(done));
    // RunLoopTasks releases its mutex before running tasks, so posting from inside one does not
    // deadlock.
    bool posted = PostToLoop(named.front()->thread,
                             [exact, act, answer](RoomService& service) { (*answer)(act(service, exact)); });
    // The loop may have ended since it listed the room.
    if (!posted) (*answer)({AdminOutcome::NotRunning});
  });
}

void RoomServer::CloseRoom(AdminRoomRef room, std::function<void(AdminResult)> done) {
  ActOnRoom(
      std::move(room), [](RoomService& service, const AdminRoomRef& ref) { return service.CloseRoom(ref); },
      std::move(done));
}

void RoomServer::RemovePlayer(AdminRoomRef room, int32_t actor, std::function<void(AdminResult)> done) {
  ActOnRoom(
      std::move(room),
      [actor](RoomService& service, const AdminRoomRef& ref) { return service.RemovePlayer(ref, actor); },
      std::move(done));
}

}  // namespace rooms
