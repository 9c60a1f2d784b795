#include "game/ar/instantiate_template_on_wake.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/templates.h"

namespace game {

void InstantiateTemplateOnWake::Awake() {
  engine::Engine& e = *engine::Engine::Current();
  if (const engine::Template* belt = e.templates().Find(ConveyorTemplate)) {
    // Placed at this object; a placement the template sets on its root stays relative to it.
    engine::Instantiate(*belt, &transform());
  } else {
    engine::Log::Error("Template '" + ConveyorTemplate + "' is missing; the belt was not created");
  }
  e.scenes().LoadSceneAsync(1, engine::LoadSceneMode::Additive);
}

}  // namespace game
