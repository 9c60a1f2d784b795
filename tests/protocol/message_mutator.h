// Random edits of encoded messages (flipped bits, edge bytes, inserts, cuts), for fuzz tests of the
// codec and of the room rules.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace rooms {

inline std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes, std::mt19937& rng) {
  static const uint8_t kEdges[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x20, 0xC0};
  int edits = 1 + int(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    size_t at = bytes.empty() ? 0 : rng() % bytes.size();
    switch (rng() % 6) {
      case 0:
        if (!bytes.empty()) bytes[at] ^= uint8_t(1u << (rng() % 8));
        break;
      case 1:
        if (!bytes.empty()) bytes[at] = kEdges[rng() % std::size(kEdges)];
        break;
      case 2:
        bytes.insert(bytes.begin() + at, uint8_t(rng()));
        break;
      case 3:
        if (!bytes.empty()) bytes.erase(bytes.begin() + at);
        break;
      case 4:
        bytes.resize(at);
        break;  // truncate
      case 5:
        if (bytes.size() > 2) bytes[2 + rng() % (bytes.size() - 2)] = 0xFF;
        break;
    }
  }
  return bytes;
}

}  // namespace rooms
