// The process's own figures for /metrics, in the names every Prometheus client library uses:
// CPU seconds, resident memory, open and allowed file descriptors and the start time, read from
// /proc; and a build-info gauge naming the version.
#pragma once

#include <string>
#include <string_view>

namespace server {

std::string ProcessMetricsText(std::string_view version);

}  // namespace server
