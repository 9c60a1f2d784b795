// Simulated players for the room-service load generator: one thread drives whole rooms of
// players over its own ENet hosts and measures what it sends, what arrives and how fast.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace rooms_load {

struct LoadPlan {
  std::vector<uint16_t> serverPorts;  // one process: a room's players all arrive at one of these
  // Several processes sharing one lobby (each entry the ports of one): room r is created through
  // process r mod K and its other players arrive at process r + 1 mod K, which sends them on to
  // the room's host. Empty: serverPorts alone.
  std::vector<std::vector<uint16_t>> processPorts;
  int playersPerRoom = 5;
  double startTime = 0;  // steady seconds: when the game profile starts (set once all joined)
  double warmupSeconds = 2;
  double measureSeconds = 20;
  double drainSeconds = 1.5;  // after the window: copies still on the way are counted
  double connectsPerSecondPerThread = 250;
  // Players per generator socket (each may need a second peer slot while it moves). Real players
  // each have their own; on loopback a socket shared by thousands is one receive queue that every
  // server thread's sends contend for.
  int playersPerSocket = 500;
  // Each player's session ticket, by its number (room * playersPerRoom + seat); see PlayerName.
  std::vector<std::string> tickets;
};

// The name of a room's player, which is its account's.
std::string PlayerName(int room, int seat);

struct LoadShared {
  std::atomic<int> connected{0};
  std::atomic<int> joined{0};
  std::atomic<double> startTime{0};  // 0 until the main thread starts the profile
  std::atomic<bool> abort{false};
};

struct LoadResult {
  int players = 0;
  int connected = 0;
  int joined = 0;
  uint64_t sentInWindow = 0;
  uint64_t expectedCopies = 0;   // of calls sent in the window: one per member of the room
  uint64_t deliveredCopies = 0;  // of those, the copies that arrived
  int moves = 0;                 // players sent to another port for their room
  int createdRooms = 0;          // rooms whose creator is in them
  int redirects = 0;             // joins answered with the host of another process, and followed
  int createRefusals = 0;        // CreateRoom refused (any code)
  int joinRefusals = 0;          // JoinRoom refused, other than the retried RoomNotFound below
  int joinRetries = 0;           // joins asked again: the room not yet in that process's lobby
  std::vector<float> roundTripsMs;
  double cpuSeconds = 0;
};

double Now();  // steady clock, seconds

// Drives rooms [firstRoom, firstRoom + roomCount) until the measured window and the drain are over.
LoadResult RunLoadThread(const LoadPlan& plan, LoadShared& shared, int firstRoom, int roomCount,
                         uint32_t seed);

}  // namespace rooms_load
