// Picks the gyroscope backend by its settings name: "none" (a desktop without a gyroscope) or
// "simulated" (mouse with a held key). An unknown name falls back to "none" with a warning.
#pragma once

#include <memory>
#include <string_view>

#include "platform/gyroscope/gyroscope.h"

namespace platform {

std::unique_ptr<Gyroscope> MakeGyroscope(std::string_view backend);

}  // namespace platform
