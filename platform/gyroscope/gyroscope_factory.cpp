/*
 * Turns a settings name into a new gyroscope owned by the caller; names match exactly, so
 * "Simulated" with a capital gives the warning and NoGyroscope.
 */
#include "platform/gyroscope/gyroscope_factory.h"

#include <string>

#include "engine/core/log.h"
#include "platform/gyroscope/gyroscope_none.h"
#include "platform/gyroscope/gyroscope_simulated.h"

namespace platform {

std::unique_ptr<Gyroscope> MakeGyroscope(std::string_view backend) {
  if (backend == "simulated") return std::make_unique<SimulatedGyroscope>();
  if (backend != "none")
    engine::Log::Warning("Unknown gyroscope backend '" + std::string(backend) + "'; using none");
  return std::make_unique<NoGyroscope>();
}

}  // namespace platform
