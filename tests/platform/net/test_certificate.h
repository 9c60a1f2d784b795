// A self-signed certificate and its key, made with OpenSSL for one test run and written as PEM
// files, so that a test can serve HTTPS on loopback and name the certificate as the one to trust.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform::testing {

struct TestCertificate {
  std::filesystem::path certFile;
  std::filesystem::path keyFile;
};

// `altNames` are subjectAltName entries such as "IP:127.0.0.1" or "DNS:other.example".
TestCertificate MakeSelfSignedCertificate(const std::filesystem::path& dir, const std::string& name,
                                          const std::vector<std::string>& altNames);

}  // namespace platform::testing
