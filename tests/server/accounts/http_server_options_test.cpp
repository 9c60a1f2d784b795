#include <gtest/gtest.h>

#include "server/accounts/http_server_options.h"

namespace server {
namespace {

TEST(HttpServerOptionsTest, ReadsItsFlagsAndLeavesTheRest) {
  auto r = ParseHttpServerFlags({"--http-port", "9000", "--rooms-port", "7000", "--db=/tmp/x.db",
                                 "--title-id", "t1", "--signin-key-file", "/etc/sortsmash/signin.key"});
  EXPECT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.options.port, 9000);
  EXPECT_EQ(r.options.dbPath, "/tmp/x.db");
  EXPECT_EQ(r.options.titleId, "t1");
  EXPECT_EQ(r.options.signInKeyFile, "/etc/sortsmash/signin.key");
  EXPECT_EQ(r.rest, (std::vector<std::string>{"--rooms-port", "7000"}));

  auto defaults = ParseHttpServerFlags({});
  EXPECT_EQ(defaults.options.port, 8080);
  EXPECT_EQ(defaults.options.titleId, kDefaultTitleId);
  EXPECT_EQ(defaults.options.signInKeyFile, "") << "the database's own key";
  EXPECT_NE(HttpServerFlagsHelp().find("default 8080"), std::string::npos);
}

TEST(HttpServerOptionsTest, BadValuesAreErrors) {
  for (auto args : std::vector<std::vector<std::string>>{{"--http-port", "70000"},
                                                         {"--http-port", "8x"},
                                                         {"--http-port"},
                                                         {"--db="},
                                                         {"--title-id", ""},
                                                         {"--signin-key-file="}})
    EXPECT_FALSE(ParseHttpServerFlags(args).error.empty()) << args[0];
}

}  // namespace
}  // namespace server
