/*
 * Formats values into fixed stack buffers and returns them as strings; snprintf keeps the vector
 * text within its buffer.
 */
#include "engine/core/value_text.h"

#include <charconv>
#include <cstdio>

namespace engine {

std::string ToString(float value) {
  char buffer[32];
  // to_chars writes no terminating null, so the string is built up to result.ptr.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string ToString(Vector2 v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f)", v.x, v.y);
  return buffer;
}

std::string ToString(Vector3 v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buffer;
}

std::string ToString(Quaternion q) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
  return buffer;
}

}  // namespace engine
