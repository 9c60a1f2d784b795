// Opening a web address: only plain http and https addresses are handed on, as one argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

TEST(ApplicationOpenURL, OnlyPlainWebAddressesAreHandedOn) {
  LogCapture log;
  std::vector<std::string> handedOn;
  // Stands in for the real opener, so the test sees what would be handed on and no browser starts.
  Application::SetUrlOpener([&](const std::string& url) {
    handedOn.push_back(url);
    return true;
  });
  struct Case {
    const char* url;
    bool opened;
  };
  // The refused rows cover other schemes, a scheme in capitals, a space or line break inside an
  // address, a leading option and empty text.
  const Case cases[] = {
      {"https://store.example/app?id=1", true},
      {"http://example.org/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {"HTTPS://example.org/", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--flag", false},
      {"--help", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    handedOn.clear();
    EXPECT_EQ(Application::OpenURL(c.url), c.opened);
    // A refused address must not reach the opener at all, whatever OpenURL returns.
    EXPECT_EQ(handedOn.size(), c.opened ? 1u : 0u);
  }
  // The opener outlasts this test but refers to its local vector, so it is removed before that
  // vector goes.
  Application::SetUrlOpener(nullptr);
}

}  // namespace
}  // namespace engine
