/*
 * Makes a throwaway self-signed certificate with a fresh P-256 key through OpenSSL and writes both
 * as PEM files into the given directory. The fields and extensions are filled in first and signed
 * last, and any checked step that fails throws, so a test stops there with a reason.
 */
#include "platform/net/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace platform::testing {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The file is closed before the result is checked, so a failed write does not leak the handle. The
// callback returns 1 on success, as OpenSSL's PEM writers do.
void WritePem(const std::filesystem::path& path, const std::function<int(FILE*)>& write) {
  FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "cannot open a PEM file");
  int ok = write(file);
  std::fclose(file);
  Check(ok == 1, "cannot write a PEM file");
}

}  // namespace

TestCertificate MakeSelfSignedCertificate(const std::filesystem::path& dir, const std::string& name,
                                          const std::vector<std::string>& altNames) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  Check(key != nullptr, "no key");
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  // Versions count from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Valid from an hour ago, so a slightly slow clock does not reject it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert.get(), subject);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
  std::string sans;
  for (const std::string& alt : altNames) sans += (sans.empty() ? "" : ",") + alt;
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, sans},
                            std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, "bad extension");
    // The certificate takes a copy, so the extension is still ours to free.
    X509_add_ext(cert.get(), ext, -1);
    X509_EXTENSION_free(ext);
  }
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "cannot sign");

  TestCertificate out{dir / (name + ".crt"), dir / (name + ".key")};
  WritePem(out.certFile, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
  WritePem(out.keyFile, [&](FILE* f) {
    // No cipher and no passphrase: the server can load the key unattended.
    return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  return out;
}

}  // namespace platform::testing
