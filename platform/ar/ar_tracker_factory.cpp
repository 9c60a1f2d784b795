/*
 * Matches the name exactly, including case, and gives the caller ownership of a new tracker; an
 * unknown name still yields an object, not null.
 */
#include "platform/ar/ar_tracker_factory.h"

#include <string>

#include "engine/core/log.h"
#include "platform/ar/ar_tracker_simulated.h"

namespace platform {

std::unique_ptr<ArTracker> MakeArTracker(std::string_view backend) {
  if (backend == "simulated") return std::make_unique<SimulatedArTracker>();
  if (backend != "none")
    engine::Log::Warning("Unknown AR tracker '" + std::string(backend) + "'; using none");
  return std::make_unique<NoArTracker>();
}

}  // namespace platform
