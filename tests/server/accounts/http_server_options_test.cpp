/*
 * Turns lists of command-line words into HTTP server options and checks the three things that come
 * back: the options, the words left over in rest, and an error text that is empty on success. No
 * server is started, and files that are named need not exist, since only the words are looked at.
 * The help text is checked beside the parser because it repeats the defaults, so a changed default
 * has to be changed in both.
 */
#include <gtest/gtest.h>

#include "server/accounts/http_server_options.h"

namespace server {
namespace {

// A value may follow its flag as the next word or after an equals sign, as --db does here. Flags
// the parser does not know are no error: they stay in rest with their values and in order, so
// another parser can read them.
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

TEST(HttpServerOptionsTest, ReadsTlsAndTheConnectionLimits) {
  // The values differ from one another, so a flag stored in the wrong field shows up; the three
  // short timeouts are 250, 260 and 270 for that reason.
  auto r = ParseHttpServerFlags({"--tls-cert",
                                 "c.pem",
                                 "--tls-key=k.pem",
                                 "--http-threads",
                                 "3",
                                 "--http-max-connections",
                                 "500",
                                 "--http-max-connections-per-address",
                                 "7",
                                 "--http-max-header-bytes",
                                 "4096",
                                 "--http-max-header-fields",
                                 "20",
                                 "--http-idle-timeout-ms",
                                 "1500",
                                 "--http-header-timeout-ms",
                                 "250",
                                 "--http-body-timeout-ms",
                                 "260",
                                 "--http-write-timeout-ms",
                                 "270"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.options.tlsCertFile, "c.pem");
  EXPECT_EQ(r.options.tlsKeyFile, "k.pem");
  EXPECT_EQ(r.options.httpThreads, 3u);
  const HttpLimits& l = r.options.limits;
  EXPECT_EQ(l.maxConnections, 500u);
  EXPECT_EQ(l.maxConnectionsPerAddress, 7u);
  EXPECT_EQ(l.maxHeaderBytes, 4096u);
  EXPECT_EQ(l.maxHeaderFields, 20u);
  EXPECT_EQ(l.idleTimeout.count(), 1500);
  EXPECT_EQ(l.headerTimeout.count(), 250);
  EXPECT_EQ(l.bodyTimeout.count(), 260);
  EXPECT_EQ(l.writeTimeout.count(), 270);
  EXPECT_TRUE(r.rest.empty());
  std::string help = HttpServerFlagsHelp();
  for (const char* line : {"--tls-cert FILE", "--http-idle-timeout-ms MS", "(default 30000)", "(default 64)"})
    EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
}

TEST(HttpServerOptionsTest, BadValuesAreErrors) {
  // Port 70000 is above 65535, the highest there is, and 8x has text after its number. A
  // certificate without its key, or a key without its certificate, is refused, as is a limit of
  // zero. Ten header bytes are too few, although 4096 pass above.
  for (auto args : std::vector<std::vector<std::string>>{{"--http-port", "70000"},
                                                         {"--http-port", "8x"},
                                                         {"--http-port"},
                                                         {"--db="},
                                                         {"--title-id", ""},
                                                         {"--tls-cert", "c.pem"},
                                                         {"--tls-key", "k.pem"},
                                                         {"--http-max-connections-per-address", "0"},
                                                         {"--http-header-timeout-ms", "0"},
                                                         {"--http-idle-timeout-ms", "soon"},
                                                         {"--http-max-header-bytes", "10"},
                                                         {"--signin-key-file="}})
    EXPECT_FALSE(ParseHttpServerFlags(args).error.empty()) << args[0];
}

}  // namespace
}  // namespace server
