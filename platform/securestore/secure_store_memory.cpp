/*
 * Keeps secrets in a map guarded by one mutex, and overwrites a value's bytes with zeros before it
 * is replaced or erased.
 */
#include "platform/securestore/secure_store_memory.h"

#include <sodium.h>

namespace platform {

std::optional<std::string> MemorySecureStore::Get(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemorySecureStore::Set(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  auto& slot = values_[key];
  // Wiped before the assignment, because a longer value may need a new buffer and the old one is
  // then freed.
  if (!slot.empty()) sodium_memzero(slot.data(), slot.size());
  slot = value;
  return true;
}

bool MemorySecureStore::Remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return true;
  if (!it->second.empty()) sodium_memzero(it->second.data(), it->second.size());
  values_.erase(it);
  return true;
}

}  // namespace platform
