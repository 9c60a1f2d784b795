#include "game/multiplayer/room_name_generator.h"

#include "engine/core/random.h"
#include "engine/storage/text_resources.h"

namespace game {

namespace {

const std::string& Draw(const std::vector<std::string>& words) {
  static const std::string none;
  if (words.empty()) return none;  // lists not loaded: the name simply lacks that word
  return words[engine::Random::Range(0, static_cast<int>(words.size()))];
}

}  // namespace

std::vector<std::string> RoomNameGenerator::SplitLines(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

void RoomNameGenerator::GetWordLists() {
  VerbList = SplitLines(engine::TextResources::Load("VerbWords").value_or(""));
  NounList = SplitLines(engine::TextResources::Load("NounWords").value_or(""));
}

std::string RoomNameGenerator::GenerateRoomName() {
  return Draw(VerbList) + Draw(NounList);
}

}  // namespace game
