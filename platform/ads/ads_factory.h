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

}  // namespace platform
