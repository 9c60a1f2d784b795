// Secrets kept in this process's memory only: the fallback when no keyring answers, and the
// double for tests.
#pragma once

#include <map>
#include <mutex>

#include "platform/securestore/secure_store.h"

namespace platform {

class MemorySecureStore final : public SecureStore {
 public:
  std::optional<std::string> Get(const std::string& key) override;
  bool Set(const std::string& key, const std::string& value) override;
  bool Remove(const std::string& key) override;
  bool persistent() const override { return false; }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

}  // namespace platform
