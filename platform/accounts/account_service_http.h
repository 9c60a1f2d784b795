// The account service over HTTP/JSON against sortsmash-server (docs/http-api.md).
#pragma once

#include <memory>

#include "platform/accounts/account_service.h"
#include "platform/net/http_json_client.h"

namespace platform {

// The requests share one HTTP client, built in the constructor with the URL, timeout and
// certificate file. None of these can be changed afterwards; another server needs a new object.
class HttpAccountService final : public AccountService {
 public:
  // `caFile`: the certificates an https:// server's is checked against; empty: the system's.
  explicit HttpAccountService(std::string baseUrl, int timeoutMs = 5000, std::string caFile = {});

  // Affects only requests made after the call, because each one copies the id into its body. Until
  // the first call the id is empty.
  void SetTitleId(std::string titleId) override { titleId_ = std::move(titleId); }
  // The reference points into this object: it is valid only as long as the service and shows later
  // changes.
  const std::string& titleId() const override { return titleId_; }
  void LoginWithUsername(const LoginWithUsernameRequest& request,
                         std::function<void(const LoginResult&)> onSuccess,
                         std::function<void(const AccountError&)> onError) override;
  void RegisterUser(const RegisterUserRequest& request,
                    std::function<void(const RegisterUserResult&)> onSuccess,
                    std::function<void(const AccountError&)> onError) override;
  void LoginWithGameServices(const LoginWithGameServicesRequest& request,
                             std::function<void(const GameServicesLoginResult&)> onSuccess,
                             std::function<void(const AccountError&)> onError) override;

 private:
  std::string titleId_;
  std::unique_ptr<HttpJsonClient> client_;
};

}  // namespace platform
