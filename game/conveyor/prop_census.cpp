/*
 * Sorts the live props of one kind into buckets by list membership, parent, active flag and body
 * state, then turns the counts into one line of text. The tests run in a fixed order and the first
 * match wins, so no prop is counted twice. Counting changes nothing on the props.
 */
#include "game/conveyor/prop_census.h"

#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/prop_body.h"
#include "game/session/smash_session_controller.h"

namespace game {

namespace {

bool Lists(const PropList& pool, const engine::GameObject& prop) {
  return std::any_of(pool.begin(), pool.end(), [&](const auto& h) { return h.get() == &prop; });
}

// Looks at the direct parent only: a prop nested deeper under a stage is not found here and counts
// as elsewhere.
bool UnderAStage(const engine::GameObject& prop) {
  const engine::Transform* parent = prop.transform().parent();
  return parent && parent->gameObject().GetComponent<SmashStage>();
}

}  // namespace

PropCensus TakePropCensus(const std::vector<engine::Handle<engine::GameObject>>& all, bool isTarget,
                          const PropList& pool, const PropList& otherPool) {
  PropCensus census;
  SmashSessionController* session = SmashSessionController::Instance;
  const std::string_view stageText = session ? ToString(session->CurrentSmashStageType) : "";
  ConveyorBeltManager* belt = ConveyorBeltManager::Instance;
  const engine::GameObject* container = belt ? belt->PropsOnBelt.get() : nullptr;
  for (const auto& handle : all) {
    const engine::GameObject* prop = handle.get();
    // A target is a prop whose tag differs from the stage's text, a good prop one whose tag equals
    // it; destroyed props are left out.
    if (!prop || (prop->tag != stageText) != isTarget) continue;
    const auto* body = prop->GetComponent<engine::Rigidbody>();
    // Pool membership is tested before the parent, so a listed prop that is still on the belt
    // shows up as listedNotWaiting, not as riding.
    if (Lists(pool, *prop)) {
      ++(IsWaiting(*prop) ? census.listed : census.listedNotWaiting);
    } else if (Lists(otherPool, *prop)) {
      ++census.inOtherPool;
    } else if (container && prop->transform().parent() == &container->transform()) {
      // The active flag decides first, whatever the body's state. An active prop without a body
      // counts as riding.
      if (!prop->activeSelf())
        ++census.hiddenOnBelt;
      else
        ++(body && body->isKinematic() ? census.smashed : census.riding);
    } else if (!UnderAStage(*prop)) {
      ++census.elsewhere;
    } else if (IsWaiting(*prop) && !prop->activeSelf()) {
      ++census.waitingUnlisted;
    } else if (!prop->activeSelf()) {
      ++census.hidden;
    } else {
      ++census.offBeltLoose;
    }
  }
  return census;
}

std::string DescribePropCensus(bool isTarget, const PropCensus& c) {
  SmashSessionController* session = SmashSessionController::Instance;
  const std::string stage = session ? ToText(session->CurrentSmashStageType) : "no";
  auto n = [](int count) { return std::to_string(count); };
  // The two listed counts are disjoint: three waiting and two not waiting props read "3 listed (2
  // not waiting)", five in all.
  return stage + " stage's " + (isTarget ? "targets" : "good props") + ": " + n(c.listed) + " listed (" +
         n(c.listedNotWaiting) + " not waiting), " + n(c.inOtherPool) + " in the other pool, " + n(c.riding) +
         " riding, " + n(c.smashed) + " smashed on the belt, " + n(c.hiddenOnBelt) +
         " switched off on the belt, " + n(c.waitingUnlisted) + " waiting in another stage, " +
         n(c.offBeltLoose) + " off the belt loose, " + n(c.hidden) + " hidden, " + n(c.elsewhere) +
         " elsewhere";
}

}  // namespace game
