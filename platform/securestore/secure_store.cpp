#include "platform/securestore/secure_store.h"

#include <mutex>

#include "engine/core/log.h"
#include "platform/securestore/secure_store_libsecret.h"
#include "platform/securestore/secure_store_memory.h"

namespace platform {
namespace {
std::mutex storeMutex;
std::shared_ptr<SecureStore> current;
}  // namespace

std::unique_ptr<SecureStore> MakeSecureStore(const std::string& profile) {
  std::string why;
  if (auto keyring = OpenLibsecretStore(profile, why)) return keyring;
  engine::Log::Warning(
      "No keyring answers (" + why +
      "); saved credentials are kept in memory for this run only and are not written to disk");
  return std::make_unique<MemorySecureStore>();
}

std::shared_ptr<SecureStore> GetSecureStore() {
  std::lock_guard lock(storeMutex);
  return current;
}
void SetSecureStore(std::shared_ptr<SecureStore> store) {
  std::lock_guard lock(storeMutex);
  current = std::move(store);
}

}  // namespace platform
