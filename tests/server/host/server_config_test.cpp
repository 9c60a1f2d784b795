// One configuration file with the flags' names: each fault stops the start with a one-line
// reason that names the key and its line; the flags override the file; --print-config tells
// where each value came from, in a form the file reads back.
#include <gtest/gtest.h>

#include "server/host/server_config.h"

namespace server {
namespace {

struct Loaded {
  bool ok = false;
  std::string error;
  ServerConfig config;
};

Loaded Load(const std::string& text, const std::vector<std::string>& flags = {}) {
  Loaded l;
  l.ok = LoadServerConfigText("server.conf", text, flags, l.config, l.error);
  return l;
}

const SettingInForce& Setting(const ServerConfig& c, const std::string& key) {
  for (const SettingInForce& s : c.inForce)
    if (s.key == key) return s;
  static SettingInForce none;
  ADD_FAILURE() << "no setting " << key;
  return none;
}

TEST(ServerConfig, EachBadLineStopsTheStartWithItsReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"rooms-prot = 5055\n", "server.conf:1: unknown key \"rooms-prot\""},
      {"# a comment\n\nrooms-port = 70000\n", "server.conf:3: rooms-port: \"70000\" is not a valid PORT"},
      {"rooms-port = five\n", "server.conf:1: rooms-port: \"five\" is not a valid PORT"},
      {"http-port = -1\n", "server.conf:1: http-port must be a port number from 0 to 65535, not \"-1\""},
      {"rooms-max-players = 33\n", "server.conf:1: rooms-max-players: \"33\" is not a valid N"},
      {"rooms-rate = fast\n", "server.conf:1: rooms-rate: \"fast\" is not a valid N"},
      {"db =\n", "server.conf:1: db needs a file path or a postgresql:// address"},
      {"title-id = \"\"\n", "server.conf:1: title-id must not be empty"},
      {"log-format = xml\n", "server.conf:1: log-format must be text or json, not \"xml\""},
      {"stop-timeout-ms = 5\n",
       "server.conf:1: stop-timeout-ms must be milliseconds from 100 to 600000, not \"5\""},
      {"rooms-port 5055\n", "server.conf:1: expected \"key = value\", not \"rooms-port 5055\""},
      {"--rooms-port = 5055\n",
       "server.conf:1: \"--rooms-port\" is not a key (keys are the flags' names without \"--\")"},
      {"title-id = \"open\n", "server.conf:1: title-id: the quoted value does not end with a quote"},
      {"rooms-port = 1\nhttp-port = 2\nrooms-port = 3\n",
       "server.conf:3: rooms-port is set twice (also on line 1)"},
      {"config = other.conf\n", "server.conf:1: unknown key \"config\""},
      {"help = yes\n", "server.conf:1: unknown key \"help\""},
      {"drain-timeout-s = 4000\n",
       "server.conf:1: drain-timeout-s must be seconds from 0 to 3600, not \"4000\""},
      {"tls-cert = a.pem\n", "server.conf:1: tls-cert and tls-key go together"},
  };
  for (const Case& c : cases) {
    Loaded l = Load(c.text);
    EXPECT_FALSE(l.ok) << c.text;
    EXPECT_EQ(l.error, c.reason) << c.text;
    EXPECT_EQ(l.error.find('\n'), std::string::npos);
  }
}

TEST(ServerConfig, FlagsOverrideTheFileAndEveryValueNamesItsSource) {
  Loaded l = Load(
      "# the game's servers\n"
      "rooms-port = 6000\n"
      "http-port = 8081   # beside another service\n"
      "db = \"/var/lib/sortsmash/my #1.db\"\n"
      "rooms-public-host = \"\"\n",
      {"--http-port", "9090", "--log-format=json"});
  ASSERT_TRUE(l.ok) << l.error;
  const ServerSettings& s = l.config.settings;
  EXPECT_EQ(s.rooms.port, 6000);
  EXPECT_EQ(s.http.port, 9090);
  EXPECT_EQ(s.http.dbPath, "/var/lib/sortsmash/my #1.db");
  EXPECT_EQ(s.host.logFormat, base::LogFormat::Json);
  EXPECT_EQ(Setting(l.config, "rooms-port").source, "server.conf:2");
  EXPECT_EQ(Setting(l.config, "http-port").source, "flag");
  EXPECT_EQ(Setting(l.config, "http-port").value, "9090");
  EXPECT_EQ(Setting(l.config, "db").source, "server.conf:4");
  EXPECT_EQ(Setting(l.config, "log-format").source, "flag");
  EXPECT_EQ(Setting(l.config, "rooms-burst").source, "default");
  EXPECT_EQ(Setting(l.config, "title-id").value, "SORTSMASH");
}

TEST(ServerConfig, ABadFlagIsNamedAsAFlag) {
  Loaded l = Load("rooms-port = 6000\n", {"--rooms-port", "x"});
  EXPECT_EQ(l.error, "--rooms-port: \"x\" is not a valid PORT");
  l = Load("", {"--rooms-prot", "1"});
  EXPECT_EQ(l.error, "unknown flag --rooms-prot (see --help)");
}

TEST(ServerConfig, ThePrintedSettingsReadBackToTheSameValues) {
  Loaded first = Load("rooms-port = 6000\ndb = \"/srv/game data/x.db\"\ntitle-id = MYGAME\n",
                      {"--rooms-public-host=play.example.org"});
  ASSERT_TRUE(first.ok) << first.error;
  std::string printed = RenderSettingsInForce(first.config);
  EXPECT_NE(printed.find("rooms-port = 6000"), std::string::npos) << printed;
  EXPECT_NE(printed.find("# server.conf:1\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("# flag\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("# default\n"), std::string::npos) << printed;

  Loaded again = Load(printed);
  ASSERT_TRUE(again.ok) << again.error << "\n" << printed;
  ASSERT_EQ(again.config.inForce.size(), first.config.inForce.size());
  for (size_t i = 0; i < first.config.inForce.size(); ++i)
    EXPECT_EQ(again.config.inForce[i].value, first.config.inForce[i].value) << first.config.inForce[i].key;
}

TEST(ServerConfig, APasswordInADatabaseAddressIsNeverListed) {
  Loaded l = Load("db = postgresql://game:s3cret@db.example/sortsmash\n");
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(Setting(l.config, "db").value, "postgresql://game:***@db.example/sortsmash");
  EXPECT_EQ(RenderSettingsInForce(l.config).find("s3cret"), std::string::npos);
}

TEST(ServerConfig, TheCommandLineNamesTheFileOnce) {
  ServerConfig config;
  std::string error;
  EXPECT_FALSE(LoadServerConfig({"--config", "a.conf", "--config=b.conf"}, config, error));
  EXPECT_EQ(error, "--config is given twice");
  EXPECT_FALSE(LoadServerConfig({"--config"}, config, error));
  EXPECT_EQ(error, "--config needs a file path");
  EXPECT_FALSE(LoadServerConfig({"--config", "/nonexistent/server.conf"}, config, error));
  EXPECT_EQ(error, "cannot read the config file /nonexistent/server.conf: No such file or directory");
  // A directory opens as a stream that reads as nothing: it is no file of no lines.
  EXPECT_FALSE(LoadServerConfig({"--config", "/"}, config, error));
  EXPECT_EQ(error, "cannot read the config file /: it is a directory");
  ServerConfig plain;
  ASSERT_TRUE(LoadServerConfig({"--print-config", "--rooms-port", "7000"}, plain, error)) << error;
  EXPECT_TRUE(plain.printConfig);
  EXPECT_EQ(plain.settings.rooms.port, 7000);
}

TEST(ServerConfig, SettingsThatGoTogetherMayStandOnLinesOfTheirOwn) {
  Loaded l = Load("tls-cert = /etc/ssl/server.pem\n# the key beside it\ntls-key = /etc/ssl/server.key\n");
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.config.settings.http.tlsCertFile, "/etc/ssl/server.pem");
  EXPECT_EQ(Setting(l.config, "tls-key").source, "server.conf:3");
}

}  // namespace
}  // namespace server
