/*
 * Keeps secrets in the desktop keyring through libsecret's blocking calls. With
 * SORTSMASH_HAVE_LIBSECRET defined, OpenLibsecretStore builds a store for one profile, probes the
 * keyring once and hands the store out only if that lookup ran without an error. Every later call
 * names its item by the same two attributes, profile and key. Without the define, the opener just
 * gives null and a reason.
 */
#include "platform/securestore/secure_store_libsecret.h"

#ifdef SORTSMASH_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace platform {

#ifdef SORTSMASH_HAVE_LIBSECRET
namespace {

const SecretSchema* Schema() {
  // Static, because callers get a pointer to it. The entry with a null name ends the attribute
  // list, and the names here must match those passed in each call below.
  static const SecretSchema schema = {"org.sortsmash.Credentials",
                                      SECRET_SCHEMA_NONE,
                                      {{"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

class LibsecretStore final : public SecureStore {
 public:
  explicit LibsecretStore(std::string profile) : profile_(std::move(profile)) {}

  std::optional<std::string> Get(const std::string& key) override {
    GError* error = nullptr;
    // The attributes are a variadic list of name and value pairs, so the closing nullptr is
    // required.
    gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "profile", profile_.c_str(), "key",
                                               key.c_str(), nullptr);
    // A failed lookup and a missing secret both end as nullopt; the error's text is dropped.
    if (error) g_error_free(error);
    if (!value) return std::nullopt;
    // Copied first, since libsecret's buffer must be given back with its own free function.
    std::string out = value;
    secret_password_free(value);
    return out;
  }
  bool Set(const std::string& key, const std::string& value) override {
    GError* error = nullptr;
    // The label is only what a keyring viewer shows; lookups go by the attributes. Storing again
    // under the same profile and key replaces the old secret.
    std::string label = "SortSmash " + key + " (" + profile_ + ")";
    gboolean ok =
        secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                   &error, "profile", profile_.c_str(), "key", key.c_str(), nullptr);
    if (error) g_error_free(error);
    return ok;
  }
  bool Remove(const std::string& key) override {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "profile", profile_.c_str(), "key", key.c_str(),
                               nullptr);
    // Success is judged by the error, not by the call's result, which is also false when nothing
    // matched. Removing a key that was never stored therefore returns true.
    bool ok = error == nullptr;
    if (error) g_error_free(error);
    return ok;
  }
  bool persistent() const override { return true; }

  // A lookup that fails with an error (no D-Bus, no secret service) means no keyring answers.
  bool Probe(std::string& why) {
    GError* error = nullptr;
    gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "profile", profile_.c_str(), "key",
                                               "probe", nullptr);
    if (value) secret_password_free(value);
    // No item named "probe" needs to exist: not finding one sets no error, so it still counts as
    // an answer. `why` is written only on failure.
    if (!error) return true;
    why = error->message ? error->message : "the keyring did not answer";
    g_error_free(error);
    return false;
  }

 private:
  std::string profile_;
};

}  // namespace

std::unique_ptr<SecureStore> OpenLibsecretStore(const std::string& profile, std::string& why) {
  auto store = std::make_unique<LibsecretStore>(profile);
  if (!store->Probe(why)) return nullptr;
  return store;
}
#else
std::unique_ptr<SecureStore> OpenLibsecretStore(const std::string&, std::string& why) {
#ifdef __EMSCRIPTEN__
  why = "a browser has no keyring for the game to use";
#else
  why = "this build has no libsecret";
#endif
  return nullptr;
}
#endif

}  // namespace platform
