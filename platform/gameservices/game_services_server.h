// The desktop's game services: the local profile signs in at sortsmash-server with a device key
// kept in the secure store, and scores go to the server's leaderboards.
#pragma once

#include <memory>
#include <string>

#include "platform/gameservices/game_services.h"
#include "platform/net/http_json_client.h"
#include "platform/securestore/secure_store.h"

namespace platform {

class ServerGameServices final : public GameServices {
 public:
  static constexpr const char* kDeviceKeyName = "gameservices-device-key";

  // An empty displayName uses the profile's default name, made from its device key.
  ServerGameServices(std::string baseUrl, std::shared_ptr<SecureStore> secureStore,
                     std::string displayName = {}, int timeoutMs = 5000, std::string caFile = {});

  void SignIn(std::function<void(bool success)> onDone) override;
  CurrentPlayerInfo CurrentPlayer() const override { return player_; }
  void SubmitScore(const std::string& leaderboardId, int64_t score, int64_t context, Done onDone) override;
  void SubmitScoreWithProof(const std::string& leaderboardId, int64_t score, const ScoreProof& proof,
                            Done onDone) override;
  void ShowLeaderboardsUI(Done onDone) override;
  void SignOut(Done onDone) override;
  void LoadTopScores(
      const std::string& leaderboardId, int limit,
      std::function<void(bool, const std::vector<LeaderboardScore>&, const std::string&)> onDone) override;
  void SetLeaderboardPresenter(std::function<bool()> presenter) override {
    presenter_ = std::move(presenter);
  }

  void SetDisplayName(std::string name) override { displayName_ = std::move(name); }
  void ForgetPlayer() override;

  // "Player" and six hex digits from the key's digest: stable for a profile, different across profiles.
  static std::string DefaultDisplayName(const std::string& deviceKey);

 private:
  std::string DeviceKey();

  std::shared_ptr<SecureStore> secureStore_;
  std::string displayName_;
  std::unique_ptr<HttpJsonClient> client_;
  CurrentPlayerInfo player_;
  std::string token_;
  std::function<bool()> presenter_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
