// What a ball's hit does to a prop, decided from the stage type, the prop's tag and its name:
// which smash effect shows, the pool it returns to, the score and the reward cue.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/session/smash_stage_type.h"

namespace game {

enum class SmashEffect { None, GlassShatter, SodaCanCrush, OilCanCrush, PlasticCrush };

// How the score moves in a room: not at all, from the thrower, or only if the thrower is master.
enum class RoomScore { None, FromThisPeer, OnlyMaster };

struct HitOutcome {
  SmashEffect effect = SmashEffect::None;
  bool boxColliderRule = false;  // PET props: no capsule collider means the box collider goes off
  bool pool = false;             // true: back to Targets, false: NonTargets
  int singleplayerScore = 0;
  RoomScore roomScore = RoomScore::None;
  std::string roomCall;        // "SmashGlassRPC", ...; empty when nothing is sent
  std::optional<bool> reward;  // the new value of the rewarded-hit flag; empty leaves it
};

// The first matching row of the hit table for stage `stage`.
HitOutcome DecideHit(SmashStageType stage, std::string_view tag, std::string_view name);

}  // namespace game
