/*
 * Decides what a hit does without changing anything itself: DecideHit goes by stage, then tag,
 * then for some tags by name, and returns a description that ApplyHitOutcome carries out. An
 * outcome with effect None means the hit does nothing.
 */
#include "game/throwing/hit_rules.h"

namespace game {

namespace {

bool Contains(std::string_view text, std::string_view fragment) {
  return text.find(fragment) != std::string_view::npos;
}

// `reward` is a plain bool here, so outcomes built this way always set the flag, even to false; a
// default outcome leaves it alone.
HitOutcome Smash(SmashEffect effect, bool pool, int score, RoomScore room, std::string call, bool reward) {
  HitOutcome o;
  o.effect = effect;
  o.pool = pool;
  o.singleplayerScore = score;
  o.roomScore = room;
  o.roomCall = std::move(call);
  o.reward = reward;
  return o;
}

// Cans in a stage that is not Metal are always worth a point and a reward.
std::optional<HitOutcome> WrongStageCan(std::string_view tag) {
  if (tag == "SodaCan")
    return Smash(SmashEffect::SodaCanCrush, true, 1, RoomScore::FromThisPeer, "SmashSodaCanRPC", true);
  if (tag == "OilCan")
    return Smash(SmashEffect::OilCanCrush, true, 1, RoomScore::FromThisPeer, "SmashOilCanRPC", true);
  // No value means \"not a can\", which the caller turns into a hit without effect.
  return std::nullopt;
}

}  // namespace

HitOutcome DecideHit(SmashStageType stage, std::string_view tag, std::string_view name) {
  switch (stage) {
    case SmashStageType::Plastic:
      if (tag == "Plastic") {
        // The order decides when a name holds several fragments: Allergy wins over Glassful, and
        // Glassful over PET.
        const char* call = Contains(name, "Allergy")    ? "SmashAllergyRPC"
                           : Contains(name, "Glassful") ? "SmashGlassfulRPC"
                           : Contains(name, "PET")      ? "SmashPETRPC"
                                                        : nullptr;
        if (!call) return {};
        HitOutcome o = Smash(SmashEffect::PlasticCrush, true, 0, RoomScore::None, call, false);
        // Wrapped in a string_view so the texts are compared, not the pointers.
        o.boxColliderRule = std::string_view(call) == "SmashPETRPC";
        return o;
      }
      if (auto can = WrongStageCan(tag)) return *can;
      return {};
    case SmashStageType::Metal:
      if (tag == "Metal") {
        // The trailing space is part of the match: \"soda_can (1)\" fits, \"soda_can\" alone does
        // not.
        if (Contains(name, "soda_can "))
          return Smash(SmashEffect::SodaCanCrush, true, 1, RoomScore::OnlyMaster, "SmashSodaCanRPC", false);
        if (Contains(name, "Oil"))
          return Smash(SmashEffect::OilCanCrush, true, 1, RoomScore::OnlyMaster, "SmashOilCanRPC", false);
        return {};
      }
      // Glass is the wrong material in a Metal stage, so it earns a point and the reward; in a
      // Glass stage it earns neither.
      if (tag == "Glass")
        return Smash(SmashEffect::GlassShatter, false, 1, RoomScore::FromThisPeer, "SmashGlassRPC", true);
      return {};
    case SmashStageType::Glass:
      if (tag == "Glass")
        return Smash(SmashEffect::GlassShatter, false, 0, RoomScore::None, "SmashGlassRPC", false);
      if (auto can = WrongStageCan(tag)) return *can;
      return {};
  }
  // Reached only with a stage value outside the enumeration, as each case returns.
  return {};
}

}  // namespace game
