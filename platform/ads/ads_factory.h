// Picks the advertising backend by its settings name: "house" (the game's own adverts on a
// full-screen card) or "none" (no advert ever becomes ready). An unknown name is "none" with a
// warning.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ads/ads.h"
#include "platform/ads/ads_house.h"

namespace platform {

std::shared_ptr<AdvertisingService> MakeAdvertisingService(std::string_view backend,
                                                           HouseAdvertOptions options = {});
// The backend the settings name ("ads.backend", default "house"), with the card's countdown from
// "ads.countdownSeconds".
std::shared_ptr<AdvertisingService> MakeConfiguredAdvertisingService();

}  // namespace platform
