// Secrets in the desktop keyring through libsecret, filed under the schema
// "org.sortsmash.Credentials" with the attributes profile and key.
#pragma once

#include <memory>
#include <string>

#include "platform/securestore/secure_store.h"

namespace platform {

// Null when this build has no libsecret or no keyring answers; `why` says which.
std::unique_ptr<SecureStore> OpenLibsecretStore(const std::string& profile, std::string& why);

}  // namespace platform
