// The player-account service as the game sees it: set the title once, log in with a user name and
// password, register a user. Answers arrive on the main thread; exactly one callback runs per request.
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
};

// The client the game's components use; set by the app (or a test) before they wake.
std::shared_ptr<AccountService> GetAccountService();
void SetAccountService(std::shared_ptr<AccountService> service);

}  // namespace platform
