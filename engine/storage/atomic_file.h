// Writes a whole file so that readers see the old or the new contents, never a part: a temporary
// file in the same directory, flushed to disk, then renamed over the target.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
 public:
  // Returns false (with a warning naming the path and the reason) when the file could not be
  // written; the old file is then untouched and no temporary is left behind.
  static bool Write(const std::filesystem::path& path, std::string_view contents);
  // The whole file, bytes as they are; nullopt when it cannot be read.
  static std::optional<std::string> Read(const std::filesystem::path& path);

  // Test hook: make the next writes fail after half the bytes are written (a full disk).
  static void SetFailWritesForTests(bool fail);
};

}  // namespace engine
