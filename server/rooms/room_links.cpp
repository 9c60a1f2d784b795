/*
 * Carries events from transport threads to the loop. Connect, Receive, TooLarge and Gone append to
 * posted_ under mutex_ and wake the loop through an eventfd; Dispatch then feeds the batch to the
 * RoomService in the order posted. open_ has no lock and decides which peers still count, so
 * whatever touches it must run on the loop's thread.
 */
#include "server/rooms/room_links.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace rooms {

RoomLinks::RoomLinks() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

RoomLinks::~RoomLinks() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

PeerId RoomLinks::Connect(std::shared_ptr<RoomLink> link, std::string address) {
  PeerId id = kLinkPeerBit | nextId_.fetch_add(1);
  Post({Posted::Kind::Connect, id, std::move(link), std::move(address), {}});
  return id;
}

void RoomLinks::Receive(PeerId peer, std::vector<uint8_t> bytes) {
  Post({Posted::Kind::Receive, peer, {}, {}, std::move(bytes)});
}

void RoomLinks::TooLarge(PeerId peer, size_t bytes) {
  Post({Posted::Kind::TooLarge, peer, {}, {}, {}, bytes});
}

void RoomLinks::Gone(PeerId peer) {
  Post({Posted::Kind::Gone, peer, {}, {}, {}});
}

void RoomLinks::Post(Posted posted) {
  {
    std::lock_guard lock(mutex_);
    // Checked under the lock that guards the push: an event is either queued before Shut raises
    // the flag, and met by its Dispatch, or turned away here.
    if (shut_) {
      if (auto link = posted.link.lock(); link && posted.kind == Posted::Kind::Connect)
        link->Close(DisconnectReason::ShuttingDown);
      return;
    }
    posted_.push_back(std::move(posted));
  }
  uint64_t one = 1;
  if (wakeFd_ >= 0) [[maybe_unused]]
    auto written = write(wakeFd_, &one, sizeof one);
}

void RoomLinks::Dispatch(RoomService& service, double nowSeconds, bool draining) {
  if (wakeFd_ >= 0) {
    // Reset before the swap: a post landing between the two costs at most an empty pass, while in
    // the other order its wake-up could be lost.
    uint64_t count;
    [[maybe_unused]] auto read = ::read(wakeFd_, &count, sizeof count);
  }
  {
    std::lock_guard lock(mutex_);
    taken_.swap(posted_);
  }
  for (Posted& p : taken_) {
    switch (p.kind) {
      case Posted::Kind::Connect:
        if (draining) {
          if (auto link = p.link.lock()) link->Close(DisconnectReason::ShuttingDown);
          break;
        }
        // Entered first, so that a Send from inside OnConnect finds the peer.
        open_[p.peer] = p.link;
        service.OnConnect(p.peer, std::move(p.address), nowSeconds);
        break;
      case Posted::Kind::Receive:
        // A link closed by the service may still have messages on their way: they go nowhere.
        if (open_.count(p.peer)) service.OnReceive(p.peer, p.bytes, nowSeconds);
        break;
      case Posted::Kind::TooLarge:
        if (open_.count(p.peer)) service.OnMessageTooLarge(p.peer, 0, p.tooLargeBytes);
        break;
      case Posted::Kind::Gone:
        // Nothing is erased for a link the service already closed, so it isn't told twice.
        if (open_.erase(p.peer)) service.OnDisconnect(p.peer, DisconnectKind::Left);
        break;
    }
  }
  taken_.clear();
}

void RoomLinks::Shut(RoomService& service, double nowSeconds, DisconnectReason reason) {
  {
    std::lock_guard lock(mutex_);
    shut_ = true;
  }
  Dispatch(service, nowSeconds, true);
  CloseAll(service, reason, DisconnectKind::Shutdown);
}

bool RoomLinks::Send(PeerId peer, std::span<const uint8_t> bytes) {
  auto it = open_.find(peer);
  if (it == open_.end()) return false;
  if (auto link = it->second.lock()) link->Deliver(bytes);
  return true;
}

bool RoomLinks::Disconnect(PeerId peer, DisconnectReason reason) {
  auto it = open_.find(peer);
  if (it == open_.end()) return false;
  std::shared_ptr<RoomLink> link = it->second.lock();
  // The service isn't told here, unlike in CloseAll.
  open_.erase(it);
  if (link) link->Close(reason);
  return true;
}

void RoomLinks::CloseAll(RoomService& service, DisconnectReason reason, DisconnectKind kind) {
  // Empties open_ before the calls, so a Send or Disconnect made from OnDisconnect can't disturb
  // the iteration.
  for (auto& [id, weak] : std::exchange(open_, {})) {
    if (auto link = weak.lock()) link->Close(reason);
    service.OnDisconnect(id, kind);
  }
}

}  // namespace rooms
