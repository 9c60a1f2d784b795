#include "game/multiplayer/room_name_generator.h"

#include "engine/core/random.h"
#include "engine/storage/text_resources.h"

namespace game {

std::vector<std::string> RoomNameGenerator::VerbList;
std::vector<std::string> RoomNameGenerator::NounList;

void RoomNameGenerator::GetWordLists() {
  // A missing resource leaves its list empty (TextResources has logged why).
  auto verbs = engine::TextResources::Load("VerbWords");
  VerbList = verbs ? engine::TextResources::SplitLines(*verbs) : std::vector<std::string>{};
  auto nouns = engine::TextResources::Load("NounWords");
  NounList = nouns ? engine::TextResources::SplitLines(*nouns) : std::vector<std::string>{};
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
