// Random and mutated bytes into the decoder: nothing crashes, and whatever decodes re-encodes to
// the same bytes. Iterations are bounded and seeded, so a failure repeats.
#include <gtest/gtest.h>

#include <random>

#include "protocol/room_codec.h"
#include "tests/protocol/message_mutator.h"
#include "tests/protocol/sample_messages.h"

namespace rooms {
namespace {

void ExpectCanonical(std::span<const uint8_t> bytes) {
  DecodeResult d = Decode(bytes);
  if (!d.ok) {
    EXPECT_FALSE(d.error.empty());
    return;
  }
  std::vector<uint8_t> again = Encode(d.message);
  DecodeResult d2 = Decode(again);
  ASSERT_TRUE(d2.ok) << d2.error;
  EXPECT_EQ(Encode(d2.message), again);
}

TEST(RoomCodecFuzz, RandomBytes) {
  std::mt19937 rng(20261223);
  for (int i = 0; i < 30000; ++i) {
    std::vector<uint8_t> bytes(rng() % 96);
    for (auto& b : bytes) b = uint8_t(rng());
    // Mostly well-formed headers, so that the bodies get exercised.
    if (bytes.size() >= 2 && rng() % 4 != 0) {
      bytes[0] = kProtocolVersion;
      auto all = OneOfEach();
      bytes[1] = uint8_t(TypeOf(all[rng() % all.size()]));
    }
    ExpectCanonical(bytes);
    if (HasFailure()) return;
  }
}

TEST(RoomCodecFuzz, MutatedMessages) {
  std::mt19937 rng(7);
  auto all = OneOfEach();
  int decoded = 0;
  for (int i = 0; i < 30000; ++i) {
    std::vector<uint8_t> bytes = Mutate(Encode(all[rng() % all.size()]), rng);
    decoded += Decode(bytes).ok ? 1 : 0;
    ExpectCanonical(bytes);
    if (HasFailure()) return;
  }
  // Some mutations keep a message valid; most must not. Both paths were taken.
  EXPECT_GT(decoded, 100);
  EXPECT_LT(decoded, 29000);
}

}  // namespace
}  // namespace rooms
