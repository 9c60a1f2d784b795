// The browser has no account server of its own to start: the page plays against the server it
// came from (accounts.url is the page's origin), so this is only asked when that is unset.
#include "apps/sortsmash/embedded_account_server.h"

namespace app {

platform::AccountServerEndpoint StartEmbeddedAccountServer(const std::filesystem::path&, const std::string&) {
  platform::AccountServerEndpoint endpoint;
  endpoint.error = "the browser game starts no account server of its own";
  return endpoint;
}

}  // namespace app
