// Names a new room: a random verb from "VerbWords" followed by a random noun from "NounWords".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

class RoomNameGenerator {
 public:
  static std::vector<std::string> VerbList;  // the lines of "VerbWords"; empty until GetWordLists
  static std::vector<std::string> NounList;  // the lines of "NounWords"

  static void GetWordLists();
  static std::string GenerateRoomName();

  // Splits at line feeds only: a carriage return stays in its word, a final line feed leaves an
  // empty last word.
  static std::vector<std::string> SplitLines(std::string_view text);
};

}  // namespace game
