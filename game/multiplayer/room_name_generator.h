// Names a new room: a random verb from "VerbWords" followed by a random noun from "NounWords".
#pragma once

#include <string>
#include <vector>

namespace game {

class RoomNameGenerator {
 public:
  static std::vector<std::string> VerbList;  // the lines of "VerbWords"; empty until GetWordLists
  static std::vector<std::string> NounList;  // the lines of "NounWords"

  static void GetWordLists();
  static std::string GenerateRoomName();
};

}  // namespace game
