// The player-account service as the game sees it: set the title once, log in with a user name and
// password (or an account's device key), register a user, and open a game-services player's
// account with the identity token of its sign-in. Answers arrive on the main thread; exactly one
// callback runs per request.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The title the game and a default server agree on; the "titleId" setting has the same default.
inline constexpr const char* kDefaultTitleId = "SORTSMASH";

struct LoginWithUsernameRequest {
  std::string username;
  std::string password;
};

struct RegisterUserRequest {
  std::string username;
  std::string password;
  std::string email;
};

// The signed identity token from the game-services sign-in, and the account's new device key: 64
// hex digits the game makes at random and keeps as the account's password.
struct LoginWithGameServicesRequest {
  std::string identityToken;
  std::string deviceKey;
};

struct GameServicesLoginResult {
  std::string playerId;
  std::string username;  // the account's name: the room service's name for the player
  std::string sessionTicket;
  bool created = false;
};

struct LoginResult {
  std::string playerId;
  std::string sessionTicket;
};

struct RegisterUserResult {
  std::string playerId;
  std::string username;
};

struct AccountError {
  std::string error;         // the service's code, such as "InvalidUsernameOrPassword"
  std::string errorMessage;  // readable text
};

class AccountService {
 public:
  virtual ~AccountService() = default;
  virtual void SetTitleId(std::string titleId) = 0;
  virtual const std::string& titleId() const = 0;
  virtual void LoginWithUsername(const LoginWithUsernameRequest& request,
                                 std::function<void(const LoginResult&)> onSuccess,
                                 std::function<void(const AccountError&)> onError) = 0;
  virtual void RegisterUser(const RegisterUserRequest& request,
                            std::function<void(const RegisterUserResult&)> onSuccess,
                            std::function<void(const AccountError&)> onError) = 0;
  // Logs in to the player's account, made (or linked) on first use; the device key replaces the
  // account's earlier one.
  virtual void LoginWithGameServices(const LoginWithGameServicesRequest& request,
                                     std::function<void(const GameServicesLoginResult&)> onSuccess,
                                     std::function<void(const AccountError&)> onError) = 0;
};

// The client the game's components use; set by the app (or a test) before they wake.
std::shared_ptr<AccountService> GetAccountService();
void SetAccountService(std::shared_ptr<AccountService> service);

}  // namespace platform
