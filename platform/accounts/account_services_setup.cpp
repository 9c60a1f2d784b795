#include "platform/accounts/account_services_setup.h"

#include "platform/accounts/account_service_http.h"
#include "platform/gameservices/game_services_server.h"
#include "platform/securestore/secure_store.h"

namespace platform {

AccountServerEndpoint SetUpAccountServices(const AccountServicesOptions& options) {
  AccountServerEndpoint endpoint =
      ResolveAccountServer(options.serverUrl, options.dataDirectory, options.titleId);
  std::shared_ptr<SecureStore> store = GetSecureStore();
  if (!store) {
    store = MakeSecureStore(options.profile);
    SetSecureStore(store);
  }
  if (!endpoint.error.empty()) return endpoint;
  auto accounts = std::make_shared<HttpAccountService>(endpoint.baseUrl, options.timeoutMs);
  accounts->SetTitleId(options.titleId);
  SetAccountService(accounts);
  SetGameServices(std::make_shared<ServerGameServices>(endpoint.baseUrl, store, "", options.timeoutMs));
  return endpoint;
}

}  // namespace platform
