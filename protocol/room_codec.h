// Turns room-service messages into their versioned binary form and back. Decoding checks every
// size, type, count and text (UTF-8, limits, finite floats) and never reads past the input.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "protocol/room_protocol.h"

namespace rooms {

std::vector<uint8_t> Encode(const Message& message);

struct DecodeResult {
  bool ok = false;
  Message message;
  std::string error;  // why the bytes were refused, for the log
};
DecodeResult Decode(std::span<const uint8_t> bytes);

// Valid UTF-8 without overlong forms or surrogates.
bool IsValidUtf8(std::string_view text);

}  // namespace rooms
