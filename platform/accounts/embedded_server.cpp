/*
 * Chooses where the clients connect: a configured URL wins, and otherwise the caller's start
 * function supplies the endpoint.
 */
#include "platform/accounts/embedded_server.h"

namespace platform {

AccountServerEndpoint ResolveAccountServer(const std::string& configuredUrl,
                                           const std::filesystem::path& dataDirectory,
                                           const std::string& titleId,
                                           const EmbeddedServerStart& startEmbedded) {
  AccountServerEndpoint out;
  if (!configuredUrl.empty()) {
    out.baseUrl = configuredUrl;
    return out;
  }
  // Calling an empty std::function would throw, so this case is reported through `error` instead.
  if (!startEmbedded) {
    out.error = "No account server is configured and this build has none of its own";
    return out;
  }
  return startEmbedded(dataDirectory, titleId);
}

}  // namespace platform
