/*
 * Keeps the number of open connections, in total and per address, under one mutex, together with
 * the matching stats. Acquire and AcquireReplacing hand out an AddressSlot that stands for one
 * counted place, and its destructor returns that place through Release. Slots point back to their
 * AddressSlots, which must therefore outlive them. An address has an entry in the map only while
 * its count is above zero.
 */
#include "server/http/address_slots.h"

namespace server {

AddressSlot::~AddressSlot() {
  // A moved-from slot has no owner, so a place is given back once.
  if (owner_) owner_->Release(address_);
}

bool AddressSlot::MoveTo(const std::string& address) {
  return owner_ && owner_->Move(*this, address);
}

bool AddressSlots::Move(AddressSlot& slot, const std::string& address) {
  std::lock_guard lock(mutex_);
  // Without this, a slot at a full address would be refused because of its own place.
  if (address == slot.address_) return true;
  size_t& count = byAddress_[address];
  if (count >= maxPerAddress_) {
    // The lookup above creates a missing entry; with a limit of 0 it must go again.
    if (count == 0) byAddress_.erase(address);
    ++stats_.refusedPerAddress;
    return false;
  }
  ++count;
  auto old = byAddress_.find(slot.address_);
  if (old != byAddress_.end() && --old->second == 0) byAddress_.erase(old);
  slot.address_ = address;
  return true;
}

std::optional<AddressSlot> AddressSlots::Acquire(const std::string& address, bool capped) {
  std::lock_guard lock(mutex_);
  if (total_ >= maxTotal_) {
    ++stats_.refusedLimit;
    return std::nullopt;
  }
  size_t& count = byAddress_[address];
  if (capped && count >= maxPerAddress_) {
    if (count == 0) byAddress_.erase(address);
    ++stats_.refusedPerAddress;
    return std::nullopt;
  }
  ++count;
  ++total_;
  ++stats_.open;
  return AddressSlot(this, address);
}

std::optional<AddressSlot> AddressSlots::AcquireReplacing(const std::string& address,
                                                          const std::function<bool()>& makeRoom) {
  std::unique_lock lock(mutex_);
  auto it = byAddress_.find(address);
  // Checked before makeRoom, so that no connection is closed for a newcomer its own address limit
  // refuses.
  if (it != byAddress_.end() && it->second >= maxPerAddress_) {
    ++stats_.refusedPerAddress;
    return std::nullopt;
  }
  if (total_ >= maxTotal_) {
    lock.unlock();  // what makeRoom closes gives its place back through this lock
    bool made = makeRoom();
    lock.lock();
    if (!made) {
      ++stats_.refusedLimit;
      return std::nullopt;
    }
  }
  ++byAddress_[address];
  ++total_;
  ++stats_.open;
  return AddressSlot(this, address);
}

void AddressSlots::SetLimits(size_t maxTotal, size_t maxPerAddress) {
  std::lock_guard lock(mutex_);
  maxTotal_ = maxTotal;
  maxPerAddress_ = maxPerAddress;
}

void AddressSlots::Release(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto it = byAddress_.find(address);
  if (it != byAddress_.end() && --it->second == 0) byAddress_.erase(it);
  --total_;
  --stats_.open;
}

}  // namespace server
