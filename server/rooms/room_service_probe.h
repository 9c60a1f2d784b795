// The room service as the HTTP side shows it: its figures as Prometheus families, its health
// (unhealthy when a room loop's last pass is older than the stall bound, or while it stops) and
// its rows on the status page, all read from the shared RoomMetrics.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "server/http/service_probe.h"
#include "server/rooms/room_metrics.h"

namespace rooms {

class RoomServiceProbe final : public server::ServiceProbe {
 public:
  RoomServiceProbe(std::shared_ptr<const RoomMetrics> metrics, std::chrono::milliseconds stallBound);

  std::string MetricsText() const override;
  server::ServiceHealth Health() const override;
  std::vector<std::pair<std::string, std::string>> StatusRows() const override;

  // The same from a snapshot, for tests.
  static std::string MetricsText(const RoomMetrics::Snapshot& s, std::optional<uint64_t> kernelDrops);
  static server::ServiceHealth Health(const RoomMetrics::Snapshot& s, std::chrono::milliseconds stallBound);

 private:
  std::shared_ptr<const RoomMetrics> metrics_;
  std::chrono::milliseconds stallBound_;
};

}  // namespace rooms
