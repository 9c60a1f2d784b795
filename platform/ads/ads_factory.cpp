/*
 * Builds the advertising service from a backend name, given directly or read from the settings.
 * The result is never null, since any name other than "house" gives the service that does nothing.
 */
#include "platform/ads/ads_factory.h"

#include <string>

#include "engine/core/log.h"
#include "engine/storage/settings.h"

namespace platform {

namespace {

// Installing this instead of nothing keeps Advertising::Initialize from warning that no service is
// set up.
class NoAdvertising final : public AdvertisingService {
 public:
  void Initialize(std::string_view, bool) override {}
  bool IsReady(std::string_view) override { return false; }
  void Show(std::string_view) override {}
};

}  // namespace

std::shared_ptr<AdvertisingService> MakeAdvertisingService(std::string_view backend,
                                                           HouseAdvertOptions options) {
  if (backend == "house") return std::make_shared<HouseAdvertising>(options);
  if (backend != "none")
    engine::Log::Warning("Unknown advertising backend '" + std::string(backend) + "'; using none");
  return std::make_shared<NoAdvertising>();
}

std::shared_ptr<AdvertisingService> MakeConfiguredAdvertisingService() {
  const engine::Settings& settings = engine::Settings::Instance();
  HouseAdvertOptions options;
  // The struct's own value is the fallback, so the default of 5 seconds is kept in one place.
  options.countdownSeconds =
      settings.GetFloat("ads.countdownSeconds", static_cast<float>(options.countdownSeconds));
  // The negated test also catches NaN, for which every comparison is false: -3 and NaN both become
  // 0, and the card can be closed at once.
  if (!(options.countdownSeconds >= 0)) options.countdownSeconds = 0;
  return MakeAdvertisingService(settings.GetString("ads.backend", "house"), options);
}

}  // namespace platform
