// Counts open connections in total and per client address, so that one address cannot take every
// connection the server can hold. A slot is taken when a connection is accepted and given back
// when the connection object goes.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/http/http_metrics.h"

namespace server {

class AddressSlots;

class AddressSlot {
 public:
  AddressSlot(AddressSlots* owner, std::string address) : owner_(owner), address_(std::move(address)) {}
  AddressSlot(AddressSlot&& other) noexcept : owner_(other.owner_), address_(std::move(other.address_)) {
    other.owner_ = nullptr;
  }
  AddressSlot& operator=(AddressSlot&&) = delete;
  AddressSlot(const AddressSlot&) = delete;
  ~AddressSlot();
  const std::string& address() const { return address_; }
  // The connection turns out to be another client's (a trusted proxy named it): it counts against
  // that address from now on. False, and counted as refused, when that address is full.
  bool MoveTo(const std::string& address);

 private:
  friend class AddressSlots;
  AddressSlots* owner_;
  std::string address_;
};

class AddressSlots {
 public:
  AddressSlots(size_t maxTotal, size_t maxPerAddress, ConnectionStats& stats)
      : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress), stats_(stats) {}

  // A slot for a new connection from `address`, or nullopt (counted in the stats) when a limit is full.
  // `capped` false: a trusted proxy, whose connections carry many clients, is held to the total only.
  std::optional<AddressSlot> Acquire(const std::string& address, bool capped = true);
  // As Acquire, but when only the total is full, `makeRoom` may free a place (true when it did):
  // the newcomer then has it at once, before the one it replaces has given it back.
  std::optional<AddressSlot> AcquireReplacing(const std::string& address,
                                              const std::function<bool()>& makeRoom);
  // New limits for the connections that come from now on; open ones stay (a reload).
  void SetLimits(size_t maxTotal, size_t maxPerAddress);

 private:
  friend class AddressSlot;
  void Release(const std::string& address);
  bool Move(AddressSlot& slot, const std::string& address);

  size_t maxTotal_, maxPerAddress_;
  ConnectionStats& stats_;
  std::mutex mutex_;
  size_t total_ = 0;
  std::unordered_map<std::string, size_t> byAddress_;
};

}  // namespace server
