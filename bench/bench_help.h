// `--help` or `-h` anywhere on a benchmark's command line prints its usage and ends it, so that
// asking how to run a benchmark never starts one.
#pragma once

#include <cstdio>
#include <cstring>

namespace bench {

// True, after printing `usage`, when the command line asks for help; main then returns 0.
inline bool PrintedHelp(int argc, char** argv, const char* usage) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return true;
    }
  return false;
}

}  // namespace bench
