// Names new rooms: a random verb followed by a random noun, from the word lists that ship with
// the game ("VerbWords" and "NounWords", one word per line).
#pragma once

#include <string>
#include <vector>

namespace game {

class RoomNameGenerator {
 public:
  static inline std::vector<std::string> VerbList;
  static inline std::vector<std::string> NounList;

  static void GetWordLists();
  static std::string GenerateRoomName();

  // Splits at line feeds only: a carriage return stays in its word, a final line feed leaves an
  // empty last word.
  static std::vector<std::string> SplitLines(const std::string& text);
};

}  // namespace game
