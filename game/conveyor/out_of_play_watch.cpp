/*
 * Each frame looks through the belt container's direct children for props that have sunk too low
 * and hands them to the same return function the belt's end uses, leaving the score alone.
 */
#include "game/conveyor/out_of_play_watch.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/session/smash_session_controller.h"
#include "platform/gestures/gestures.h"

namespace game {

namespace {

bool IsNoTag(const std::string& tag) {
  std::string lower = tag;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "notag";
}

// With the limit at 0.25, a local height of -0.3 has left play and exactly -0.25 has not.
bool LeftPlay(engine::GameObject& prop) {
  // Every riding prop is looked at every frame: the cheap test of its height goes first.
  if (!prop.activeSelf() || !(prop.transform().localPosition().y < -OutOfPlayWatch::kBelowBelt)) return false;
  if (IsNoTag(prop.tag)) return false;  // no prop: the belt's end ignores it too
  const auto* drag = prop.GetComponent<platform::DragGesture>();
  return !(drag && drag->isDragging());
}

}  // namespace

void OutOfPlayWatch::Update() {
  ConveyorBeltManager* belt = ConveyorBeltManager::Instance;
  engine::GameObject* container = belt ? belt->PropsOnBelt.get() : nullptr;
  // Without a session the return would do nothing, and the same prop would be logged again every
  // frame.
  if (!container || !SmashSessionController::Instance) return;
  // Collected first, so the child list is not changed while it is being walked.
  std::vector<engine::Handle<engine::GameObject>> gone;
  for (engine::Transform* child : container->transform().children())
    if (LeftPlay(child->gameObject())) gone.emplace_back(child->gameObject());
  for (auto& prop : gone) {
    if (!prop) continue;
    engine::Log::Info(prop->name + " fell off the belt; back to its pool");
    ReturnToCurrentStagePool(*prop);
  }
}

}  // namespace game
