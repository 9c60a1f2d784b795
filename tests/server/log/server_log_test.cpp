// Log lines a host can search: a level and an event name first, fields that a player's text cannot
// break out of, the same event as JSON, and no password in an address.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/log/server_log.h"

namespace server {
namespace {

TEST(ServerLog, TextLinesQuoteWhatWouldOtherwiseStartAFieldOrALine) {
  std::string line =
      base::FormatLogLine(base::LogFormat::Text, base::LogLevel::Info, "room_created",
                          {{"room", "Blue Fox"}, {"peer", uint64_t(7)}, {"visible", true}, {"code", -3}},
                          "2030-01-02T03:04:05.678Z");
  EXPECT_EQ(line,
            "ts=2030-01-02T03:04:05.678Z level=info event=room_created room=\"Blue Fox\" peer=7 "
            "visible=true code=-3");

  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {"plain", "room=plain"},
      {"", "room=\"\""},
      {"a=b", "room=\"a=b\""},
      {"say \"hi\"", "room=\"say \\\"hi\\\"\""},
      {"two\nlines level=error", "room=\"two\\nlines level=error\""},
      {"back\\slash", "room=\"back\\\\slash\""},
      {"bell\x07", "room=\"bell\\x07\""},
      {"Grüße", "room=Grüße"},
  };
  for (const Case& c : cases) {
    std::string text =
        base::FormatLogLine(base::LogFormat::Text, base::LogLevel::Warning, "e", {{"room", c.text}});
    EXPECT_EQ(text, std::string("level=warning event=e ") + c.written) << c.text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
  }
}

TEST(ServerLog, JsonLinesCarryTheSameFieldsWithTheirTypes) {
  std::string line = base::FormatLogLine(base::LogFormat::Json, base::LogLevel::Error, "database_error",
                                         {{"detail", "disk \"full\"\n"}, {"port", 5055}, {"seconds", 0.25}},
                                         "2030-01-02T03:04:05.678Z");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  nlohmann::json j = nlohmann::json::parse(line);
  EXPECT_EQ(j["ts"], "2030-01-02T03:04:05.678Z");
  EXPECT_EQ(j["level"], "error");
  EXPECT_EQ(j["event"], "database_error");
  EXPECT_EQ(j["detail"], "disk \"full\"\n");
  EXPECT_EQ(j["port"], 5055);
  EXPECT_DOUBLE_EQ(j["seconds"].get<double>(), 0.25);
  // A player's bytes that are not UTF-8 still make a line of JSON.
  EXPECT_NO_THROW(nlohmann::json::parse(
      base::FormatLogLine(base::LogFormat::Json, base::LogLevel::Info, "e", {{"room", "\xff\xfe"}})));
}

TEST(ServerLog, AddressesLoseTheirPasswords) {
  struct Case {
    const char* url;
    const char* shown;
  };
  const Case cases[] = {
      {"postgresql://game:s3cret@db.example:5432/sortsmash",
       "postgresql://game:***@db.example:5432/sortsmash"},
      {"redis://:pw@127.0.0.1:6379/0", "redis://:***@127.0.0.1:6379/0"},
      {"postgresql://game@db/sortsmash", "postgresql://game@db/sortsmash"},
      {"postgresql://db/sortsmash?user=a", "postgresql://db/sortsmash?user=a"},
      {"/var/lib/sortsmash/sortsmash.db", "/var/lib/sortsmash/sortsmash.db"},
      {"redis://u:p@ss@host/", "redis://u:***@host/"},
      {"postgresql://db/sortsmash?user=a&password=s3cret&sslmode=require",
       "postgresql://db/sortsmash?user=a&password=***&sslmode=require"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::RedactUrl(c.url), c.shown) << c.url;
}

TEST(ServerLog, EventsGoToTheSinkWithTheChosenFormat) {
  std::vector<std::string> lines;
  SetLogSink([&](base::LogLevel, std::string_view line) { lines.emplace_back(line); });
  SetLogFormat(base::LogFormat::Json);
  LogEvent(base::LogLevel::Error, "start_failed", {{"service", "rooms"}});
  SetLogFormat(base::LogFormat::Text);
  LogEvent(base::LogLevel::Error, "start_failed", {{"service", "http"}});
  SetLogSink(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["service"], "rooms");
  EXPECT_NE(lines[1].find("level=error event=start_failed service=http"), std::string::npos);
}

}  // namespace
}  // namespace server
