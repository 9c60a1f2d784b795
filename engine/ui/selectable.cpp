/*
 * Adds a widget to the engine's selectable registry when it is enabled and removes it when
 * disabled; without a current engine it does nothing.
 */
#include "engine/ui/selectable.h"

#include "engine/core/engine.h"

namespace engine {

void Selectable::OnEnabledChanged(bool enabled) {
  if (Engine* e = Engine::Current()) {
    ComponentRegistry<Selectable>& selectables = e->Registry<Selectable>();
    enabled ? selectables.Join(*this) : selectables.Leave(*this);
  }
}

}  // namespace engine
