/*
 * Reads both kernel socket tables and adds up the last column of the rows whose inode is in the
 * caller's list. Rows are split on whitespace, so fields are found by position, not by header
 * name.
 */
#include "server/rooms/udp_drops.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rooms {

uint64_t UdpDropsInTable(std::string_view table, std::span<const uint64_t> socketInodes) {
  // Columns: sl local rem st tx:rx tr:when retrnsmt uid timeout inode ref pointer drops
  constexpr size_t kInodeColumn = 9;
  uint64_t total = 0;
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> columns;
    for (std::string w; words >> w;) columns.push_back(w);
    // Guarantees that the inode column exists and that the last column is a different one; blank
    // and cut-off lines are skipped.
    if (columns.size() <= kInodeColumn + 1) continue;
    uint64_t inode = std::strtoull(columns[kInodeColumn].c_str(), nullptr, 10);
    if (std::find(socketInodes.begin(), socketInodes.end(), inode) == socketInodes.end()) continue;
    total += std::strtoull(columns.back().c_str(), nullptr, 10);
  }
  return total;
}

std::optional<uint64_t> KernelUdpDrops(std::span<const uint64_t> socketInodes) {
  bool readAny = false;
  uint64_t total = 0;
  for (const char* path : {"/proc/net/udp", "/proc/net/udp6"}) {
    std::ifstream in(path);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    readAny = true;
    total += UdpDropsInTable(text.str(), socketInodes);
  }
  // Neither table could be opened; a readable table without matching sockets gives 0 instead.
  if (!readAny) return std::nullopt;
  return total;
}

}  // namespace rooms
