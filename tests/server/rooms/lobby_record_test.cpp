// How rooms and Redis addresses are written down for the cluster, and what is refused on reading.
#include <gtest/gtest.h>

#include "server/redis/redis_url.h"
#include "server/rooms/lobby_record.h"

namespace rooms {
namespace {

// Covers three text forms the cluster depends on: a room record, a process record and a Redis
// address. The record tests encode a value, decode it and compare the fields, then hand the
// decoder broken text and expect an empty result. The address test runs a table of inputs through
// one parser and checks either the parsed parts or the error text. The tests share no state, so
// they can run in any order.
TEST(LobbyRecordTest, ARoomRoundTripsAndKeysKeepRealmsApart) {
  LobbyRecord record{
      "ab12", {3, "v1"}, ListedRoom{{"Bake Bottle", 2, 5, false, true, false}, false, "10.0.0.7", 5056}};
  auto back = DecodeLobbyValue(EncodeLobbyValue(record));
  // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
  // empty.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->serverId, "ab12");
  EXPECT_EQ(back->realm, record.realm);
  EXPECT_EQ(back->room.info, record.room.info);
  EXPECT_FALSE(back->room.isVisible);
  EXPECT_EQ(back->room.host, "10.0.0.7");
  EXPECT_EQ(back->room.port, 5056);
  // A colon in a version cannot make two realms share a key.
  EXPECT_NE(LobbyKey({0, "a:b"}, "c"), LobbyKey({0, "a"}, "b:c"));
  // Plain joining with colons would turn both keys above into 0:a:b:c. In this pair the region
  // alone differs, so it has to be part of the key.
  EXPECT_NE(LobbyKey({0, "v1"}, "R"), LobbyKey({1, "v1"}, "R"));
}

// Each full JSON sample spoils a single field, so a decoder that lost one check fails on one
// sample.
TEST(LobbyRecordTest, MalformedValuesAreRefused) {
  const char* values[] = {
      "",
      "no-newline",
      "\n{}",
      "id\nnot json",
      "id\n{\"region\":4,\"version\":\"v1\",\"name\":\"R\",\"players\":1,\"max\":5,\"open\":true,"
      "\"password\":false,\"visible\":true,\"host\":\"h\",\"port\":1}",  // region 4 is no region
      "id\n{\"region\":0,\"version\":\"v1\",\"name\":\"\",\"players\":1,\"max\":5,\"open\":true,"
      "\"password\":false,\"visible\":true,\"host\":\"h\",\"port\":1}",  // no name
      "id\n{\"region\":0,\"version\":\"v1\",\"name\":\"R\",\"players\":99,\"max\":5,\"open\":true,"
      "\"password\":false,\"visible\":true,\"host\":\"h\",\"port\":1}",  // too many players
      "id\n{\"region\":0,\"version\":\"v1\",\"name\":\"R\",\"players\":1,\"max\":5,\"open\":\"yes\","
      "\"password\":false,\"visible\":true,\"host\":\"h\",\"port\":1}",  // wrong type
      "id\n{\"region\":0,\"version\":\"v1\",\"name\":\"R\",\"players\":1,\"max\":5,\"open\":true,"
      "\"password\":false,\"visible\":true,\"host\":\"h\",\"port\":0}",  // no port
  };
  for (const char* v : values) EXPECT_FALSE(DecodeLobbyValue(v)) << v;
}

TEST(RedisUrlTest, AddressesAndTheirFaults) {
  struct Case {
    const char* text;
    // When this is false the loop skips the fields below, so their values in those rows mean
    // nothing.
    bool ok;
    const char* host;
    // An address without a port is expected to give 6379.
    int port;
    const char* user;
    const char* password;
    int db;
  };
  const Case cases[] = {
      {"redis://127.0.0.1", true, "127.0.0.1", 6379, "", "", 0},
      {"redis://cache.local:7000/2", true, "cache.local", 7000, "", "", 2},
      {"redis://:s3cret@h:1", true, "h", 1, "", "s3cret", 0},
      {"redis://game:s3cret@h", true, "h", 6379, "game", "s3cret", 0},
      {"redis://[::1]:6380", true, "::1", 6380, "", "", 0},
      {"http://h", false, "", 0, "", "", 0},
      {"redis://", false, "", 0, "", "", 0},
      {"redis://h:0", false, "", 0, "", "", 0},
      {"redis://h:port", false, "", 0, "", "", 0},
      {"redis://h/db", false, "", 0, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each row, so that an earlier row's message cannot satisfy the check for a
    // non-empty error.
    std::string error;
    auto url = server::ParseRedisUrl(c.text, error);
    ASSERT_EQ(url.has_value(), c.ok) << error;
    if (!url) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->username, c.user);
    EXPECT_EQ(url->password, c.password);
    EXPECT_EQ(url->database, c.db);
    // Bites only in the two rows whose password is s3cret; the others pass it trivially.
    EXPECT_EQ(url->Display().find("s3cret"), std::string::npos);
  }
}

// A process's own record: what it writes reads back, and a value another program left under the
// key is never taken for a process to send players to.
TEST(ServerRecord, ReadsBackWhatAProcessWritesAndRefusesAnythingElse) {
  ServerRecord written{"a1b2-0", {"play.example.org", 5056, true}};
  std::string value = EncodeServerValue(written);
  auto read = DecodeServerValue(value);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->serverId, "a1b2-0");
  EXPECT_EQ(read->server.host, "play.example.org");
  EXPECT_EQ(read->server.port, 5056);
  EXPECT_TRUE(read->server.draining);
  // Spelled out rather than built, so that a changed prefix shows up here.
  EXPECT_EQ(ServerKey("a1b2-0"), "sortsmash:server:a1b2-0");
  EXPECT_EQ(ChannelOfKey(ServerKey("a1b2-0")), kServerChannel);
  EXPECT_EQ(ChannelOfKey(LobbyKey({0, "v1"}, "Room")), kLobbyChannel);

  // Port 70000 would become 4464 if it were cut to 16 bits before the range check. The host with
  // the JSON escape decodes to a control character, and a missing draining field is refused rather
  // than given a default.
  for (const char* bad :
       {"", "no newline", "\n{\"host\":\"h\",\"port\":1,\"draining\":false}", "id\nnot json",
        "id\n{\"host\":\"h\",\"port\":0,\"draining\":false}",
        "id\n{\"host\":\"h\",\"port\":70000,\"draining\":false}",
        "id\n{\"host\":\"\",\"port\":1,\"draining\":false}",
        "id\n{\"host\":\"h\\u0001\",\"port\":1,\"draining\":false}", "id\n{\"host\":\"h\",\"port\":1}",
        "id\n{\"host\":\"h\",\"port\":\"1\",\"draining\":false}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DecodeServerValue(bad));
  }
}

}  // namespace
}  // namespace rooms
