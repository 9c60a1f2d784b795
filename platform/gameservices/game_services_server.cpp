/*
 * Carries out sign-in, score submission, logout and leaderboard reads as JSON requests through
 * client_, and holds the process-wide pointer to the current game services. SignIn obtains the
 * session token that SubmitScoreWithProof and SignOut later send, so a sign-in has to succeed
 * before scores are accepted. Answers come back on the main-thread queue and write player_ and
 * token_ there without a lock, so the methods belong on that thread too. Callbacks that touch the
 * object first check alive_, because an answer can arrive after its destruction.
 */
#include "platform/gameservices/game_services_server.h"

#include <mutex>

#include "base/secret_text.h"
#include "engine/core/log.h"
#include "engine/core/task.h"

namespace platform {
namespace {

// Guards only the pointer below, not the services it points to.
std::mutex servicesMutex;
std::shared_ptr<GameServices> current;

// With no main-thread queue the work is dropped, and a callback inside it never runs.
void PostToMain(std::function<void()> work) {
  if (auto queue = engine::MainThread()) queue->Post(std::move(work));
}

}  // namespace

// Returns a shared owner, so the services a caller holds outlive a later SetGameServices that
// replaces them.
std::shared_ptr<GameServices> GetGameServices() {
  std::lock_guard lock(servicesMutex);
  return current;
}
void SetGameServices(std::shared_ptr<GameServices> services) {
  std::lock_guard lock(servicesMutex);
  current = std::move(services);
}

ServerGameServices::ServerGameServices(std::string baseUrl, std::shared_ptr<SecureStore> secureStore,
                                       std::string displayName, int timeoutMs, std::string caFile)
    : secureStore_(std::move(secureStore)),
      displayName_(std::move(displayName)),
      client_(std::make_unique<HttpJsonClient>(std::move(baseUrl), timeoutMs, std::move(caFile))) {}

// Takes the digits from a digest because the name is shown to others and must not reveal part of
// the key: a digest starting 3fa29c gives Player3fa29c.
std::string ServerGameServices::DefaultDisplayName(const std::string& deviceKey) {
  return "Player" + base::SecretDigest(deviceKey).substr(0, 6);
}

// Clears local state only and sends no logout. With the stored key gone, the next SignIn makes a
// new one and so signs in as a different profile.
void ServerGameServices::ForgetPlayer() {
  secureStore_->Remove(kDeviceKeyName);
  player_ = {};
  token_.clear();
}

std::string ServerGameServices::DeviceKey() {
  // A stored but empty key counts as missing and is replaced.
  if (auto key = secureStore_->Get(kDeviceKeyName); key && !key->empty()) return *key;
  std::string key = base::RandomHex(32);
  if (!secureStore_->Set(kDeviceKeyName, key))
    engine::Log::Warning(
        "The game-services device key could not be saved; this profile signs in anew next run");
  return key;
}

void ServerGameServices::SignIn(std::function<void(bool success)> onDone) {
  std::string key = DeviceKey();
  std::string name = displayName_.empty() ? DefaultDisplayName(key) : displayName_;
  client_->Send(
      "POST", "/v1/gameservices/signin", {{"deviceKey", key}, {"displayName", name}}, "",
      [this, alive = std::weak_ptr<bool>(alive_), onDone = std::move(onDone)](const HttpJsonResponse& r) {
        // If the object is gone, onDone is not called either.
        if (alive.expired()) return;
        // value() with a null default makes a missing field fail is_string() instead of throwing.
        // The checks must precede the [] reads below, since [] on a const JSON object requires the
        // key to exist.
        bool ok = r.ok && r.body.value("playerId", nlohmann::json()).is_string() &&
                  r.body.value("displayName", nlohmann::json()).is_string() &&
                  r.body.value("token", nlohmann::json()).is_string();
        if (ok) {
          player_.state = SignInState::SignedIn;
          player_.player = {r.body["displayName"], r.body["playerId"]};
          // The identity token is optional: when absent or not a string it becomes empty, and the
          // sign-in still succeeds.
          auto identity = r.body.find("identityToken");
          player_.identityToken =
              identity != r.body.end() && identity->is_string() ? identity->get<std::string>() : "";
          token_ = r.body["token"];
        } else {
          // A failed attempt leaves player_ and token_ untouched, so an earlier session stays in
          // use.
          engine::Log::Warning("Game-services sign-in failed: " +
                               (r.ok ? std::string("the answer could not be read") : r.errorMessage));
        }
        if (onDone) onDone(ok);
      });
}

void ServerGameServices::SubmitScore(const std::string& leaderboardId, int64_t score, int64_t /*context*/,
                                     Done onDone) {
  // The context value is not sent to the server.
  SubmitScoreWithProof(leaderboardId, score, {}, std::move(onDone));
}

void ServerGameServices::SubmitScoreWithProof(const std::string& leaderboardId, int64_t score,
                                              const ScoreProof& proof, Done onDone) {
  if (token_.empty()) {
    // The refusal goes through the main-thread queue, as server answers do, so callers get both
    // the same way.
    PostToMain([onDone] {
      if (onDone) onDone(false, "Not signed in to the game services.");
    });
    return;
  }
  nlohmann::json body{{"score", score}};
  if (!proof.roomResult.empty()) body["roomResult"] = proof.roomResult;
  // Zero seconds is a real value and is sent; a negative one means unknown and leaves the field
  // out.
  if (proof.gameSeconds >= 0) body["gameSeconds"] = proof.gameSeconds;
  client_->Send("POST", "/v1/leaderboards/" + leaderboardId + "/scores", body, token_,
                [onDone = std::move(onDone)](const HttpJsonResponse& r) {
                  if (!onDone) return;
                  // A successful status is not enough: without an integer "best" the submission is
                  // reported as failed.
                  if (r.ok && r.body.value("best", nlohmann::json()).is_number_integer())
                    onDone(true, "");
                  else
                    onDone(false, r.ok ? "The leaderboard's answer could not be read."
                                       : r.errorCode + ": " + r.errorMessage);
                });
}

void ServerGameServices::SignOut(Done onDone) {
  // The token is kept aside for the request while local state is cleared at once, so the player is
  // signed out here even if the server cannot be reached. The clear() matters because a moved-from
  // string has no guaranteed content.
  std::string token = std::move(token_);
  token_.clear();
  player_ = CurrentPlayerInfo{};
  // With no session there is nothing to end, which counts as success.
  if (token.empty()) {
    PostToMain([onDone] {
      if (onDone) onDone(true, "");
    });
    return;
  }
  client_->Send("POST", "/v1/sessions/logout", nlohmann::json::object(), token,
                [onDone = std::move(onDone)](const HttpJsonResponse& r) {
                  // Unauthorized: the session had ended already (expired, or a sign-in elsewhere).
                  bool ended = r.ok || r.errorCode == "Unauthorized";
                  if (!ended) engine::Log::Warning("The server logout failed: " + r.errorMessage);
                  if (onDone) onDone(ended, ended ? "" : r.errorMessage);
                });
}

void ServerGameServices::ShowLeaderboardsUI(Done onDone) {
  PostToMain([this, alive = std::weak_ptr<bool>(alive_), onDone = std::move(onDone)] {
    if (alive.expired()) return;
    // Read when the work runs, so a presenter set after the call but before then is used. An unset
    // one counts as not shown.
    bool shown = presenter_ && presenter_();
    if (onDone) onDone(shown, shown ? "" : "No leaderboard screen is available.");
  });
}

void ServerGameServices::LoadTopScores(
    const std::string& leaderboardId, int limit,
    std::function<void(bool, const std::vector<LeaderboardScore>&, const std::string&)> onDone) {
  // The empty token means no Authorization header, so scores can be read without signing in.
  client_->Send("GET", "/v1/leaderboards/" + leaderboardId + "?limit=" + std::to_string(limit), nullptr, "",
                [onDone = std::move(onDone)](const HttpJsonResponse& r) {
                  if (!onDone) return;
                  std::vector<LeaderboardScore> entries;
                  bool ok = r.ok && r.body.contains("entries") && r.body["entries"].is_array();
                  if (ok) {
                    // One bad entry rejects the whole list: if the third of ten lacks a rank, the
                    // caller gets no entries and an error. An empty array is a success with no
                    // scores.
                    for (const auto& e : r.body["entries"]) {
                      if (!e.is_object() || !e.value("rank", nlohmann::json()).is_number_integer() ||
                          !e.value("displayName", nlohmann::json()).is_string() ||
                          !e.value("score", nlohmann::json()).is_number_integer()) {
                        ok = false;
                        break;
                      }
                      entries.push_back({e["rank"].get<int>(), e["displayName"], e["score"].get<int64_t>()});
                    }
                  }
                  if (ok)
                    onDone(true, entries, "");
                  else
                    onDone(false, {}, r.ok ? "The leaderboard's answer could not be read." : r.errorMessage);
                });
}

}  // namespace platform
