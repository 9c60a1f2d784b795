/*
 * Multiplies or divides each existing prop's local scale by IncreaseMultiplier, so a scale of 0.5
 * grows to 1 and one decrease restores it.
 */
#include "game/conveyor/configure_props.h"

namespace game {

void ConfigureProps::IncreasePropsScales() {
  for (auto& prop : Props)
    if (prop) prop->transform().SetLocalScale(prop->transform().localScale() * IncreaseMultiplier);
}

void ConfigureProps::DecreasePropsScales() {
  for (auto& prop : Props)
    if (prop) prop->transform().SetLocalScale(prop->transform().localScale() / IncreaseMultiplier);
}

}  // namespace game
