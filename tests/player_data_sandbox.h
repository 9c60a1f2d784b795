// Stored preferences in a fresh directory and an in-memory secure store for one test, so that tests
// which start the UI manager (it stores the credentials, the sound switch and the game count) never
// touch the player's own data or keyring.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/player_prefs.h"
#include "platform/securestore/secure_store.h"
#include "platform/securestore/secure_store_memory.h"

namespace testing_support {

class PlayerDataSandbox {
 public:
  PlayerDataSandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sortsmash-prefs-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
    engine::PlayerPrefs::Open(dir_);
    platform::SetSecureStore(std::make_shared<platform::MemorySecureStore>());
  }
  ~PlayerDataSandbox() {
    engine::PlayerPrefs::Close();
    platform::SetSecureStore(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  PlayerDataSandbox(const PlayerDataSandbox&) = delete;
  PlayerDataSandbox& operator=(const PlayerDataSandbox&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace testing_support
