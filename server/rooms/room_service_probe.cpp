/*
 * Turns the room service's counters into Prometheus text, a health verdict and rows for the status
 * page. Each call on a probe takes one snapshot of the shared metrics and works from that copy, so
 * those figures come from a single read. The kernel's drop count is fetched afterwards, for the
 * socket inodes the snapshot lists, and may be missing. The static overloads hold the formatting
 * and the health rules, and need nothing but their arguments.
 */
#include "server/rooms/room_service_probe.h"

#include <cstdio>
#include <sstream>
#include <string_view>

#include "server/rooms/udp_drops.h"

namespace rooms {
namespace {

// Prometheus wants these two lines ahead of a family's samples, so call this once per name, before
// them. The help goes out unescaped and must hold no backslash or line break.
void Family(std::ostringstream& out, const char* name, const char* type, const char* help) {
  out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << "\n";
}

// Gives 2.34 with one decimal as "2.3". snprintf cuts text too long for the buffer and still
// terminates it.
std::string Fixed(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

}  // namespace

// metrics must not be null, as the reads dereference it directly. Shared ownership keeps it alive
// as long as the probe.
RoomServiceProbe::RoomServiceProbe(std::shared_ptr<const RoomMetrics> metrics,
                                   std::chrono::milliseconds stallBound)
    : metrics_(std::move(metrics)), stallBound_(stallBound) {}

std::string RoomServiceProbe::MetricsText() const {
  RoomMetrics::Snapshot s = metrics_->Read(RoomMetrics::Clock::now());
  return MetricsText(s, KernelUdpDrops(s.socketInodes));
}

server::ServiceHealth RoomServiceProbe::Health() const {
  return Health(metrics_->Read(RoomMetrics::Clock::now()), stallBound_);
}

// The order sets precedence: a stopping service reports draining even if its loops have ended or
// gone stale, and the pass age counts only while some loop runs.
server::ServiceHealth RoomServiceProbe::Health(const RoomMetrics::Snapshot& s,
                                               std::chrono::milliseconds stallBound) {
  if (s.stopping) return {false, "draining"};
  if (s.loopsRunning == 0) return {false, "rooms: not running"};
  // Converted to seconds with the fraction kept: 2500 ms becomes 2.5. An age of exactly 2.5 still
  // passes, since only a greater one fails.
  double bound = std::chrono::duration<double>(stallBound).count();
  if (s.oldestPassAgeSeconds > bound)
    return {false, "rooms: loop stalled for " + Fixed(s.oldestPassAgeSeconds, 1) + " s"};
  return {};
}

std::string RoomServiceProbe::MetricsText(const RoomMetrics::Snapshot& s,
                                          std::optional<uint64_t> kernelDrops) {
  std::ostringstream out;
  Family(out, "sortsmash_rooms_players", "gauge", "Connections to the room service.");
  out << "sortsmash_rooms_players " << s.playersConnected << "\n";
  Family(out, "sortsmash_rooms_rooms", "gauge", "Rooms open, by region.");
  // Regions without rooms are written as 0, so their series do not come and go. The region is also
  // the array index, so each value in kRegions must lie within the snapshot's arrays.
  for (uint8_t region : kRegions)
    out << "sortsmash_rooms_rooms{region=\"" << RegionName(region) << "\"} " << s.roomsByRegion[region]
        << "\n";
  Family(out, "sortsmash_rooms_players_in_rooms", "gauge", "Players in a room, by region.");
  for (uint8_t region : kRegions)
    out << "sortsmash_rooms_players_in_rooms{region=\"" << RegionName(region) << "\"} "
        << s.playersInRoomsByRegion[region] << "\n";
  Family(out, "sortsmash_rooms_created_total", "counter", "Rooms created.");
  out << "sortsmash_rooms_created_total " << s.roomsCreated << "\n";
  Family(out, "sortsmash_rooms_joins_total", "counter", "Players who joined an existing room.");
  out << "sortsmash_rooms_joins_total " << s.joins << "\n";
  Family(out, "sortsmash_rooms_refusals_total", "counter", "Requests refused, by refusal code.");
  // Skips slot 0 and the codes named "Other": several of those would repeat one label, and a
  // series may appear only once in a scrape. StatusRows sums the whole array, so its total
  // includes them.
  for (size_t code = 1; code < s.refusals.size(); ++code)
    if (std::string_view(ErrorCodeName(static_cast<ErrorCode>(code))) != "Other")
      out << "sortsmash_rooms_refusals_total{code=\"" << ErrorCodeName(static_cast<ErrorCode>(code)) << "\"} "
          << s.refusals[code] << "\n";
  Family(out, "sortsmash_rooms_messages_received_total", "counter", "Messages received from clients.");
  out << "sortsmash_rooms_messages_received_total " << s.messagesReceived << "\n";
  Family(out, "sortsmash_rooms_remote_calls_total", "counter", "Remote calls relayed to a room.");
  out << "sortsmash_rooms_remote_calls_total " << s.remoteCalls << "\n";
  Family(out, "sortsmash_rooms_copies_sent_total", "counter", "Messages sent, one per recipient.");
  out << "sortsmash_rooms_copies_sent_total " << s.copiesSent << "\n";
  Family(out, "sortsmash_rooms_strikes_total", "counter",
         "Bad messages struck against their sender, by reason.");
  // The index is cast straight to the enum, as in the two loops below, so the enumerators must run
  // from 0 without gaps, each with its own name.
  for (size_t i = 0; i < s.strikes.size(); ++i)
    out << "sortsmash_rooms_strikes_total{reason=\"" << StrikeReasonName(StrikeReason(i)) << "\"} "
        << s.strikes[i] << "\n";
  Family(out, "sortsmash_rooms_messages_dropped_total", "counter",
         "Well-formed messages dropped without a strike, by reason.");
  for (size_t i = 0; i < s.dropped.size(); ++i)
    out << "sortsmash_rooms_messages_dropped_total{reason=\"" << DropReasonName(DropReason(i)) << "\"} "
        << s.dropped[i] << "\n";
  Family(out, "sortsmash_rooms_disconnects_total", "counter", "Connections ended, by reason.");
  for (size_t i = 0; i < s.disconnects.size(); ++i)
    out << "sortsmash_rooms_disconnects_total{reason=\"" << DisconnectKindName(DisconnectKind(i)) << "\"} "
        << s.disconnects[i] << "\n";
  // Without a kernel figure the family is left out, since a 0 would claim that nothing was
  // dropped.
  if (kernelDrops) {
    Family(out, "sortsmash_rooms_datagrams_dropped_total", "counter",
           "Datagrams the kernel dropped on the room sockets (receive buffer full).");
    out << "sortsmash_rooms_datagrams_dropped_total " << *kernelDrops << "\n";
  }
  Family(out, "sortsmash_rooms_unreadable_datagrams_total", "counter",
         "Datagrams the room loop dropped unread (over 4,096 bytes, and empty ones it meets).");
  out << "sortsmash_rooms_unreadable_datagrams_total " << s.unreadableDatagrams << "\n";
  Family(out, "sortsmash_rooms_stray_datagrams_total", "counter",
         "Datagrams dropped before ENet read them: naming no live peer from its address (unknown), "
         "or from an address flooding such datagrams, its connects included (misbehaving).");
  out << "sortsmash_rooms_stray_datagrams_total{sender=\"unknown\"} " << s.unknownSenderDatagrams << "\n";
  out << "sortsmash_rooms_stray_datagrams_total{sender=\"misbehaving\"} " << s.misbehavingSenderDatagrams
      << "\n";
  Family(out, "sortsmash_rooms_oversize_messages_total", "counter",
         "Clients refused and disconnected for a packet over 8,192 bytes.");
  out << "sortsmash_rooms_oversize_messages_total " << s.oversizeMessages << "\n";
  Family(out, "sortsmash_rooms_creations_moved_total", "counter",
         "New rooms a draining server sent to another process of the cluster.");
  out << "sortsmash_rooms_creations_moved_total " << s.creationsMoved << "\n";
  Family(out, "sortsmash_rooms_service_errors_total", "counter",
         "Reads ENet gave up on (the datagram is lost, the loop goes on).");
  out << "sortsmash_rooms_service_errors_total " << s.serviceErrors << "\n";
  Family(out, "sortsmash_rooms_loop_pass_seconds", "histogram", "Work time of one pass of the room loop.");
  // Counts go out as stored, with no summing here, while the format wants running totals. With
  // bounds 0.001 and 0.01, passes of 0.0005 s and 0.005 s must already stand in the snapshot as 1
  // and 2.
  for (size_t i = 0; i < RoomMetrics::kPassBuckets.size(); ++i)
    out << "sortsmash_rooms_loop_pass_seconds_bucket{le=\"" << RoomMetrics::kPassBuckets[i] << "\"} "
        << s.passBuckets[i] << "\n";
  // The format requires the +Inf bucket to equal _count, so both print passCount.
  out << "sortsmash_rooms_loop_pass_seconds_bucket{le=\"+Inf\"} " << s.passCount << "\n";
  out << "sortsmash_rooms_loop_pass_seconds_sum " << s.passSecondsSum << "\n";
  out << "sortsmash_rooms_loop_pass_seconds_count " << s.passCount << "\n";
  Family(out, "sortsmash_rooms_loop_last_pass_age_seconds", "gauge",
         "Time since the slowest room loop last finished a pass (/healthz fails past its bound).");
  out << "sortsmash_rooms_loop_last_pass_age_seconds " << s.oldestPassAgeSeconds << "\n";
  Family(out, "sortsmash_rooms_stopping", "gauge", "1 while the room service is going away.");
  out << "sortsmash_rooms_stopping " << (s.stopping ? 1 : 0) << "\n";
  return out.str();
}

std::vector<std::pair<std::string, std::string>> RoomServiceProbe::StatusRows() const {
  RoomMetrics::Snapshot s = metrics_->Read(RoomMetrics::Clock::now());
  // Judges the snapshot already taken; the member Health() would read again and could disagree
  // with the rows.
  server::ServiceHealth health = Health(s, stallBound_);
  std::string byRegion;
  for (uint8_t region : kRegions) {
    // Only regions with rooms are listed, as in "A 3, B 1". If none has any, the Rooms row drops
    // its brackets.
    if (s.roomsByRegion[region] == 0) continue;
    byRegion += std::string(byRegion.empty() ? "" : ", ") + RegionName(region) + " " +
                std::to_string(s.roomsByRegion[region]);
  }
  uint64_t refusals = 0, strikes = 0, dropped = 0, kicked = 0;
  for (uint64_t n : s.refusals) refusals += n;
  for (uint64_t n : s.strikes) strikes += n;
  for (uint64_t n : s.dropped) dropped += n;
  // Counts only disconnects for misbehaviour, to stand beside the strikes in one row.
  kicked = s.disconnects[size_t(DisconnectKind::Misbehaving)];
  std::optional<uint64_t> kernelDrops = KernelUdpDrops(s.socketInodes);
  // The test avoids dividing zero by zero before the first pass. A sum of 0.5 s over 200 passes
  // gives 2.5 ms.
  double meanPassMs = s.passCount ? 1000 * s.passSecondsSum / double(s.passCount) : 0;
  // Times are kept in seconds and scaled here: a last pass of 0.0012 s reads "1.200 ms".
  return {
      {"Room service", health.healthy ? "running" : health.reason},
      {"Players", std::to_string(s.playersConnected) + " connected, " + std::to_string(s.playersInRooms()) +
                      " in rooms"},
      {"Rooms", std::to_string(s.rooms()) + (byRegion.empty() ? "" : " (" + byRegion + ")")},
      {"Rooms created, joins", std::to_string(s.roomsCreated) + ", " + std::to_string(s.joins)},
      {"Refusals", std::to_string(refusals)},
      {"Remote calls relayed", std::to_string(s.remoteCalls)},
      {"Copies sent", std::to_string(s.copiesSent)},
      {"Strikes, players dropped for them", std::to_string(strikes) + ", " + std::to_string(kicked)},
      {"Messages dropped", std::to_string(dropped)},
      {"Datagrams dropped by the kernel", kernelDrops ? std::to_string(*kernelDrops) : "unknown"},
      {"Loop pass", "last " + Fixed(1000 * s.lastPassSeconds, 3) + " ms, mean " + Fixed(meanPassMs, 3) +
                        " ms, " + Fixed(1000 * s.oldestPassAgeSeconds, 0) + " ms ago"},
  };
}

}  // namespace rooms
