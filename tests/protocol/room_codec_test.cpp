// The wire codec: every message survives a round trip, and malformed bytes are refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "protocol/room_codec.h"
#include "tests/protocol/sample_messages.h"

namespace rooms {
namespace {

TEST(RoomCodec, EveryMessageRoundTrips) {
  std::vector<Message> all = OneOfEach();
  // A message type added to the variant without a sample stops the test here, before the loop
  // could pass without covering it.
  ASSERT_EQ(all.size(), std::variant_size_v<Message>);
  for (const Message& m : all) {
    SCOPED_TRACE(int(TypeOf(m)));
    std::vector<uint8_t> bytes = Encode(m);
    // The header is two bytes, version first and then type. The fuzz tests write these same two
    // places by hand, so a change of layout affects them too.
    EXPECT_EQ(bytes[0], kProtocolVersion);
    EXPECT_EQ(bytes[1], uint8_t(TypeOf(m)));
    DecodeResult back = Decode(bytes);
    ASSERT_TRUE(back.ok) << back.error;
    // The index shows that the same alternative came back. The fields are compared through their
    // encoding, so the messages themselves need no equality operator here.
    EXPECT_EQ(back.message.index(), m.index());
    EXPECT_EQ(Encode(back.message), bytes);
  }
}

TEST(RoomCodec, ArgumentsKeepTheirExactValues) {
  // Values at the edges of their types: the lowest integer, negative zero, the largest and the
  // smallest positive float, and a character of four UTF-8 bytes. A codec that went through text
  // or rounded would lose some of them.
  RemoteCall call{1,
                  "X",
                  {int32_t(std::numeric_limits<int32_t>::min()), -0.0f, std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::denorm_min(), std::string("\xF0\x9F\x8D\x89")}};
  DecodeResult back = Decode(Encode(call));
  ASSERT_TRUE(back.ok) << back.error;
  const auto& got = std::get<RemoteCall>(back.message);
  EXPECT_TRUE(got.args == call.args);
  // Negative zero compares equal to zero, so the comparison above would pass even if the sign were
  // lost; the sign bit needs its own check.
  EXPECT_TRUE(std::signbit(std::get<float>(got.args[1])));
}

// Takes ints so that rows can write v + 1, which is an int and would be a narrowing error in a
// braced list of bytes. Each value keeps its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<uint8_t> out;
  for (int x : b) out.push_back(uint8_t(x));
  return out;
}

std::vector<uint8_t> WithTail(const Message& m, std::initializer_list<int> extra) {
  auto bytes = Encode(m);
  for (int x : extra) bytes.push_back(uint8_t(x));
  return bytes;
}

// Overwrites bytes in place and keeps the length. The patch must fit inside the encoded message,
// because the index isn't checked.
std::vector<uint8_t> Patched(const Message& m, size_t at, std::vector<uint8_t> replacement) {
  auto bytes = Encode(m);
  for (size_t i = 0; i < replacement.size(); ++i) bytes[at + i] = replacement[i];
  return bytes;
}

TEST(RoomCodec, MalformedMessagesAreRefusedWithAReason) {
  // Several rows get their bad bytes from Encode itself, so Encode must pass invalid fields
  // through and leave the refusal to Decode. A check added to Encode would break those rows.
  const uint8_t v = kProtocolVersion;
  std::string longName(kMaxRoomNameBytes + 1, 'r');
  // As an example of the offsets below, the NaN goes to 2 + 4 + 3 + 2 = 11: header, view id, the
  // name "X" with its length, then the argument count and the type byte. Numbers are
  // little-endian, so the array length 0x01, 0x01 reads as 257, one over the limit.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // A part of the expected error text. It ties each row to its own check, so a message refused
    // for some other fault fails the test.
    const char* reason;
  };
  // Offsets: 2 header bytes; RemoteCall is viewId (4), name length (2), name, arg count (1), args.
  const Case cases[] = {
      {"empty", {}, "shorter than its header"},
      {"other version", Bytes({v + 1, 1}), "protocol version"},
      {"unknown type", Bytes({v, 200}), "unknown message type 200"},
      {"truncated text", Bytes({v, 4, 10, 0, 'a'}), "ends early"},
      {"room name too long", Encode(JoinRoom{longName, ""}), "longer than 64 bytes"},
      {"bad UTF-8 in a name", Encode(SetPlayerName{"\xC3("}), "invalid characters"},
      {"control character in a name", Encode(SetPlayerName{"a\nb"}), "invalid characters"},
      {"overlong UTF-8", Encode(RemoteCall{1, "X", {std::string("\xC0\xAF")}}), "not UTF-8"},
      {"call name with a space", Encode(RemoteCall{1, "Bad Name", {}}), "invalid characters"},
      {"empty call name", Encode(RemoteCall{1, "", {}}), "invalid characters"},
      {"NaN argument", Patched(RemoteCall{1, "X", {1.0f}}, 2 + 4 + 3 + 2, {0x00, 0x00, 0xC0, 0x7F}),
       "not finite"},
      {"infinite position", Patched(Instantiate{1001, "C", {}, {}}, 2 + 4 + 3, {0x00, 0x00, 0x80, 0x7F}),
       "not finite"},
      {"bool of 2", Patched(RemoteCall{1, "X", {true}}, 2 + 4 + 3 + 2, {2}), "not 0 or 1"},
      {"unknown value type", Patched(RemoteCall{1, "X", {true}}, 2 + 4 + 3 + 1, {99}), "unknown value type"},
      {"too many arguments", Patched(RemoteCall{1, "X", {}}, 2 + 4 + 3, {uint8_t(kMaxCallArgs + 1)}),
       "more than 32 arguments"},
      {"array too long", Patched(RemoteCall{1, "X", {std::vector<int32_t>{}}}, 2 + 4 + 3 + 2, {0x01, 0x01}),
       "array of more than 256"},
      {"bytes after the message", WithTail(LeaveRoom{}, {0}), "bytes left"},
      {"property key twice", Bytes({v, 8, 2, 1, 0, 'k', 3, 1, 1, 0, 'k', 3, 0}), "property key twice"},
      {"empty property key", Bytes({v, 8, 1, 0, 0, 3, 1}), "empty property key"},
      {"over the size limit", std::vector<uint8_t>(kMaxMessageBytes + 1, v), "over the limit"},
      {"a password that is not a sealed box", Encode(JoinRoom{"R", "plain-password"}),
       "sealed password of 14"},
      {"a sealed box over the limit", Encode(SetRoomPassword{std::string(kMaxSealedFieldBytes + 1, 'x')}),
       "sealed password of 1089"},
      {"a welcome without its challenge", Bytes({v, 64, 0, 2, 0, 'v', '1'}), "ends early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodeResult r = Decode(c.bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
}

TEST(RoomCodec, Utf8Validation) {
  struct Case {
    const char* text;
    bool valid;
  };
  // In order: plain text, a three-byte character, and U+10FFFF, the last code point. Then the
  // refused ones: the surrogate U+D800, U+110000 just past the end, a sequence cut short, a
  // continuation byte on its own, and a slash stretched to three bytes.
  for (const Case& c : {Case{"plain", true}, Case{"\xE2\x99\xBB", true}, Case{"\xF4\x8F\xBF\xBF", true},
                        Case{"\xED\xA0\x80", false}, Case{"\xF4\x90\x80\x80", false}, Case{"\xE2\x99", false},
                        Case{"\x80", false}, Case{"\xE0\x80\xAF", false}})
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace rooms
