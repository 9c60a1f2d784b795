/*
 * Resolves the server address, sees that a secure store is installed, then installs the account
 * and game-services clients for that address. A failed resolve returns after the store step, so
 * the store is there but no client is installed by this call. The account client gets its title
 * before it is installed.
 */
#include "platform/accounts/account_services_setup.h"

#include "engine/core/log.h"
#include "platform/accounts/account_service_http.h"
#include "platform/gameservices/game_services_server.h"
#include "platform/securestore/secure_store.h"

namespace platform {
namespace {

// Matches by prefix, so the port doesn't matter; the answer decides only whether the warning below
// is logged.
bool IsLoopbackUrl(const std::string& url) {
  for (const char* prefix : {"http://127.", "http://localhost", "http://[::1]"})
    if (url.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

AccountServerEndpoint SetUpAccountServices(const AccountServicesOptions& options) {
  AccountServerEndpoint endpoint =
      ResolveAccountServer(options.serverUrl, options.dataDirectory, options.titleId, options.startEmbedded);
  std::shared_ptr<SecureStore> store = GetSecureStore();
  // A store installed earlier is kept, and options.profile then goes unused.
  if (!store) {
    store = MakeSecureStore(options.profile);
    SetSecureStore(store);
  }
  if (!endpoint.error.empty()) return endpoint;
  if (!endpoint.embedded && endpoint.baseUrl.rfind("https://", 0) != 0 && !IsLoopbackUrl(endpoint.baseUrl))
    engine::Log::Warning("The account server " + endpoint.baseUrl +
                         " is plain HTTP on another machine: sign-in and logins travel unencrypted");
  auto accounts = std::make_shared<HttpAccountService>(endpoint.baseUrl, options.timeoutMs, options.caFile);
  accounts->SetTitleId(options.titleId);
  SetAccountService(accounts);
  SetGameServices(
      std::make_shared<ServerGameServices>(endpoint.baseUrl, store, "", options.timeoutMs, options.caFile));
  return endpoint;
}

}  // namespace platform
