#include "game/multiplayer/room_name_generator.h"

#include "engine/core/random.h"
#include "engine/storage/text_resources.h"

namespace game {

std::vector<std::string> RoomNameGenerator::VerbList;
std::vector<std::string> RoomNameGenerator::NounList;

std::vector<std::string> RoomNameGenerator::SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    lines.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

void RoomNameGenerator::GetWordLists() {
  // A missing resource leaves its list empty (TextResources has logged why).
  auto verbs = engine::TextResources::Load("VerbWords");
  VerbList = verbs ? SplitLines(*verbs) : std::vector<std::string>{};
  auto nouns = engine::TextResources::Load("NounWords");
  NounList = nouns ? SplitLines(*nouns) : std::vector<std::string>{};
}

namespace {

// An empty list gives an empty word rather than reading past its end.
std::string Pick(const std::vector<std::string>& words) {
  if (words.empty()) return {};
  return words[engine::Random::Range(0, static_cast<int>(words.size()))];
}

}  // namespace

std::string RoomNameGenerator::GenerateRoomName() {
  std::string verb = Pick(VerbList);
  std::string noun = Pick(NounList);
  return verb + noun;
}

}  // namespace game
