/*
 * Chooses the credential store for a run and holds the one the process shares. MakeSecureStore
 * only builds and returns a store; nothing is shared until a caller passes one to SetSecureStore,
 * and GetSecureStore returns null before that.
 */
#include "platform/securestore/secure_store.h"

#include <mutex>

#include "engine/core/log.h"
#include "engine/core/stderr_capture.h"
#include "platform/securestore/secure_store_libsecret.h"
#include "platform/securestore/secure_store_memory.h"

namespace platform {
namespace {
std::mutex storeMutex;
std::shared_ptr<SecureStore> current;
}  // namespace

std::unique_ptr<SecureStore> MakeSecureStore(const std::string& profile) {
  std::string why;
  std::unique_ptr<SecureStore> keyring;
  // The keyring's libraries may say more on stderr, in their words: that goes to the log file.
  for (const std::string& line : engine::CaptureStderr([&] { keyring = OpenLibsecretStore(profile, why); }))
    engine::Log::Info("Keyring: " + line);
  if (keyring) return keyring;
  engine::Log::Info("The keyring did not answer: " + why);
  engine::Log::Warning(
      "No keyring answers; saved credentials are kept in memory for this run only and are not written to "
      "disk");
  return std::make_unique<MemorySecureStore>();
}

std::shared_ptr<SecureStore> GetSecureStore() {
  std::lock_guard lock(storeMutex);
  // Returned by value, so the caller's reference keeps the store alive even if SetSecureStore
  // replaces it meanwhile.
  return current;
}
void SetSecureStore(std::shared_ptr<SecureStore> store) {
  std::lock_guard lock(storeMutex);
  current = std::move(store);
}

}  // namespace platform
