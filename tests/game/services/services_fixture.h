// Parts of the game's account and leaderboard code on their real clients: an in-process server on
// a loopback port, the HTTP account service, the server-backed game services with an in-memory
// secure store, and preferences in a fresh directory.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/storage/player_prefs.h"
#include "game/services/leaderboard_handler.h"
#include "platform/accounts/account_service_http.h"
#include "platform/gameservices/game_services_server.h"
#include "platform/securestore/secure_store_memory.h"
#include "server/test_http_server.h"

namespace game::testing {

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Start();
    prefsDir = server.dir() / "prefs";
    engine::PlayerPrefs::Open(prefsDir);
    secureStore = std::make_shared<platform::MemorySecureStore>();
    platform::SetSecureStore(secureStore);
    accounts = std::make_shared<platform::HttpAccountService>(server.server().baseUrl());
    accounts->SetTitleId(platform::kDefaultTitleId);  // as SetUpAccountServices does
    platform::SetAccountService(accounts);
    gameServices =
        std::make_shared<platform::ServerGameServices>(server.server().baseUrl(), secureStore, "Gamer_1");
    platform::SetGameServices(gameServices);
    LeaderboardHandler::ResetForTests();
  }
  void TearDown() override {
    platform::SetGameServices(nullptr);
    platform::SetAccountService(nullptr);
    platform::SetSecureStore(nullptr);
    engine::PlayerPrefs::Close();
    LeaderboardHandler::ResetForTests();
  }

  // Frames until `done` holds; the answers come from the server's threads, so bounded in real time.
  bool RunUntil(const std::function<bool()>& done, double realSeconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      e.Step();
    }
    return true;
  }

  // Signs in through the handler, as the UI manager does, and waits until the identity is in.
  void SignIn() {
    engine::Start(LeaderboardHandler::Authenticate());
    ASSERT_TRUE(RunUntil([] { return !LeaderboardHandler::PlayGamesId.empty(); }));
  }

  template <class T>
  T& Make(const char* name) {
    return engine::GameObject::Create(name).AddComponent<T>();
  }

  engine::Engine e;
  server::testing::TestHttpServer server;
  std::filesystem::path prefsDir;
  std::shared_ptr<platform::MemorySecureStore> secureStore;
  std::shared_ptr<platform::HttpAccountService> accounts;
  std::shared_ptr<platform::ServerGameServices> gameServices;
};

}  // namespace game::testing
