#include "engine/storage/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
// In the browser the player's files live in memory and in the browser's storage (IndexedDB,
// mounted by the page's start-up): each write is copied there, one copy at a time, and a write
// made while one is under way is copied after it.
// clang-format off
EM_JS(void, CopyToBrowserStorage, (), {
  if (typeof FS === 'undefined' || !FS.syncfs) return;
  if (Module.playerDataCopying) { Module.playerDataAgain = true; return; }
  Module.playerDataCopying = true;
  const copy = function() {
    FS.syncfs(false, function(error) {
      if (error) console.warn('SortSmash: the player data could not be stored: ' + error);
      if (Module.playerDataAgain) { Module.playerDataAgain = false; copy(); }
      else Module.playerDataCopying = false;
    });
  };
  copy();
});
// clang-format on
#endif

std::atomic<bool> gFailWrites{false};

// write may take fewer bytes than asked: if 6 of 10 are taken, the next round sends the other 4.
// After a failure errno still holds the reason for the caller's message.
bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view contents) {
  std::filesystem::path dir = path.parent_path();
  std::string tmpl = (path.string() + ".tmp-XXXXXX");
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    Log::Warning("Could not write " + path.string() + ": " + std::strerror(errno));
    return false;
  }
  const std::filesystem::path tmp = tmpl;
  auto fail = [&](const std::string& why) {
    ::close(fd);
    ::unlink(tmp.c_str());
    Log::Warning("Could not write " + path.string() + ": " + why);
    return false;
  };
  if (gFailWrites.load()) {
    WriteAll(fd, contents.substr(0, contents.size() / 2));
    return fail("No space left on device (simulated)");
  }
  if (!WriteAll(fd, contents)) return fail(std::strerror(errno));
  if (::fsync(fd) != 0) return fail(std::strerror(errno));
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    Log::Warning("Could not write " + path.string() + ": " + std::strerror(errno));
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    Log::Warning("Could not write " + path.string() + ": " + std::strerror(err));
    return false;
  }
  SyncDirectory(dir);  // the rename itself survives a power cut only once the directory is synced
#ifdef __EMSCRIPTEN__
  CopyToBrowserStorage();
#endif
  return true;
}

// An empty file gives an empty string, not nullopt: copying no characters sets failbit on out, and
// only in is tested.
std::optional<std::string> AtomicFile::Read(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

void AtomicFile::SetFailWritesForTests(bool fail) {
  gFailWrites = fail;
}

}  // namespace engine
