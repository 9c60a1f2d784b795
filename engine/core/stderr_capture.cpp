/*
 * Points stderr at a temporary file for the length of one call, then restores it and splits the
 * file into its non-empty lines.
 */
#include "engine/core/stderr_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace engine {

std::vector<std::string> CaptureStderr(const std::function<void()>& call) {
  std::fflush(stderr);
  std::FILE* scratch = std::tmpfile();
  const int saved = scratch ? dup(STDERR_FILENO) : -1;
  if (saved < 0 || dup2(fileno(scratch), STDERR_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (scratch) std::fclose(scratch);
    call();
    return {};
  }
  call();
  // Must come before the descriptor is restored, or text still buffered would go to the real
  // stderr.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::vector<std::string> lines;
  std::rewind(scratch);
  std::string line;
  for (int c; (c = std::fgetc(scratch)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  std::fclose(scratch);
  return lines;
}

}  // namespace engine
