// libFuzzer target: whatever bytes arrive, the room codec either refuses them with a reason or
// decodes a message that encodes back to bytes it decodes again to the same encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protocol/room_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rooms::DecodeResult decoded = rooms::Decode(std::span<const uint8_t>(data, size));
  if (!decoded.ok) {
    if (decoded.error.empty()) std::abort();  // every refusal says why, for the server's log
    return 0;
  }
  std::vector<uint8_t> encoded = rooms::Encode(decoded.message);
  rooms::DecodeResult again = rooms::Decode(encoded);
  if (!again.ok || rooms::Encode(again.message) != encoded) std::abort();
  return 0;
}
