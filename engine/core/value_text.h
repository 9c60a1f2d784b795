// The engine's default text of numbers and vectors, as log lines and debug overlays print them:
// vectors as "(x, y, z)" with two decimals, numbers in their shortest exact form ("60", "0.5").
#pragma once

#include <string>

#include "engine/core/math.h"

namespace engine {

std::string ToString(float value);
std::string ToString(Vector2 v);
std::string ToString(Vector3 v);
std::string ToString(Quaternion q);

}  // namespace engine
