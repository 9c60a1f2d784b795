/*
 * Builds the JSON lines service on the engine's data directory; the caller still has to call
 * Initialize on it.
 */
#include "platform/analytics/analytics_factory.h"

#include "engine/storage/data_directory.h"
#include "platform/analytics/analytics_json_lines.h"

namespace platform {

std::shared_ptr<AnalyticsService> MakeAnalyticsService() {
  return std::make_shared<JsonLinesAnalytics>(engine::DataDirectory::Path());
}

}  // namespace platform
