// Start-up of the AR scene: builds the belt from its template under this object and brings in the
// persistent-services scene (build index 1) beside the open scenes.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

class InstantiateTemplateOnWake : public engine::Component {
 public:
  std::string ConveyorTemplate;  // the belt template's registered name

  void Awake() override;
};

}  // namespace game
