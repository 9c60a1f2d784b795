// Scales a configured set of props up or down by a fixed factor; an entry point for scene controls.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace game {

class ConfigureProps : public engine::Component {
 public:
  static constexpr float IncreaseMultiplier = 2.0f;

  void SetProps(std::vector<engine::Handle<engine::GameObject>> props) { Props = std::move(props); }

  void IncreasePropsScales();
  void DecreasePropsScales();

 private:
  std::vector<engine::Handle<engine::GameObject>> Props;
};

}  // namespace game
