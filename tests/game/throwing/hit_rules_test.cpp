// Every hit rule: which props a ball smashes or spares in each stage, the score and belt speed it
// moves, the reward cue, and the smashed prop's return to its pool, restored, 0.8 s later.
#include "game/throwing/hit_rules.h"
#include "game/conveyor/belt_speed.h"
#include "game/session/game_score.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/conveyor/scene_prop_manager.h"
#include "game/session/smash_session_controller.h"
#include "game/session/smash_stage.h"
#include "game/throwing/hit_cues.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "throwing_world.h"

namespace game {
namespace {

using S = SmashStageType;

enum class Fate { Smashed, Spared, Vanished };  // vanished: a fruit, switched off and kept off

struct HitCase {
  S stage;
  PropRecipe prop;
  Fate fate;
  int score;       // single-player score change, which also moves the belt's target speed
  bool toTargets;  // the pool a smashed prop returns to
  bool reward;     // ShowCorrectCue after the hit (it starts false)
  const char* roomCall;
};

const HitCase kCases[] = {
    {S::Glass,
     {"Glass", "Glass_bottle (1)", PropShape::Capsule, false, true},
     Fate::Smashed,
     0,
     false,
     false,
     "SmashGlassRPC"},
    {S::Glass, {"SodaCan", "soda_can (1)"}, Fate::Smashed, 1, true, true, "SmashSodaCanRPC"},
    {S::Glass, {"OilCan", "Oil_can (1)", PropShape::Box}, Fate::Smashed, 1, true, true, "SmashOilCanRPC"},
    {S::Glass, {"Fruits", "Apple (1)", PropShape::Sphere}, Fate::Vanished, 0, false, false, ""},
    {S::Glass, {"Plastic", "PET_bottle (1)", PropShape::Box}, Fate::Spared, 0, false, false, ""},
    {S::Glass, {"Untagged", "Crate"}, Fate::Spared, 0, false, false, ""},
    {S::Metal, {"Metal", "soda_can (2)"}, Fate::Smashed, 1, true, false, "SmashSodaCanRPC"},
    {S::Metal, {"Metal", "Oil_can (2)", PropShape::Box}, Fate::Smashed, 1, true, false, "SmashOilCanRPC"},
    {S::Metal, {"Metal", "Tin_box"}, Fate::Spared, 0, false, false, ""},
    {S::Metal,
     {"Glass", "Glass_bottle (2)", PropShape::Capsule, false, true},
     Fate::Smashed,
     1,
     false,
     true,
     "SmashGlassRPC"},
    {S::Metal, {"SodaCan", "soda_can (3)"}, Fate::Spared, 0, false, false, ""},
    {S::Plastic, {"Plastic", "Allergy_pills (1)"}, Fate::Smashed, 0, true, false, "SmashAllergyRPC"},
    {S::Plastic, {"Plastic", "Allergy PET (1)"}, Fate::Smashed, 0, true, false, "SmashAllergyRPC"},
    {S::Plastic, {"Plastic", "Glassful_cup (1)"}, Fate::Smashed, 0, true, false, "SmashGlassfulRPC"},
    {S::Plastic, {"Plastic", "PET_bottle (2)", PropShape::Box}, Fate::Smashed, 0, true, false, "SmashPETRPC"},
    {S::Plastic, {"Plastic", "Shopping_bag"}, Fate::Spared, 0, false, false, ""},
    {S::Plastic, {"SodaCan", "soda_can (4)"}, Fate::Smashed, 1, true, true, "SmashSodaCanRPC"},
    {S::Plastic, {"OilCan", "Oil_can (3)", PropShape::Box}, Fate::Smashed, 1, true, true, "SmashOilCanRPC"},
    {S::Plastic,
     {"Glass", "Glass_bottle (3)", PropShape::Capsule, false, true},
     Fate::Spared,
     0,
     false,
     false,
     ""},
};

std::string Describe(const HitCase& c) {
  return ToText(c.stage) + " stage, " + c.prop.tag + " '" + c.prop.name + "'";
}

TEST(HitRulesTable, DecidesEveryRowFirstMatchWins) {
  for (const HitCase& c : kCases) {
    SCOPED_TRACE(Describe(c));
    HitOutcome o = DecideHit(c.stage, c.prop.tag, c.prop.name);
    if (c.fate != Fate::Smashed) {
      EXPECT_EQ(o.effect, SmashEffect::None);
      EXPECT_FALSE(o.reward.has_value());  // the reward flag is left as it was
      continue;
    }
    EXPECT_NE(o.effect, SmashEffect::None);
    EXPECT_EQ(o.singleplayerScore, c.score);
    EXPECT_EQ(o.pool, c.toTargets);
    EXPECT_EQ(o.reward, c.reward);
    EXPECT_EQ(o.roomCall, c.roomCall);
  }
  // In a room a good metal hit scores only from the master; a wrong-stage hit from anyone.
  EXPECT_EQ(DecideHit(S::Metal, "Metal", "soda_can (1)").roomScore, RoomScore::OnlyMaster);
  EXPECT_EQ(DecideHit(S::Metal, "Glass", "Glass_bottle").roomScore, RoomScore::FromThisPeer);
  EXPECT_EQ(DecideHit(S::Glass, "Glass", "Glass_bottle").roomScore, RoomScore::None);
  EXPECT_TRUE(DecideHit(S::Plastic, "Plastic", "PET_bottle").boxColliderRule);
  EXPECT_FALSE(DecideHit(S::Plastic, "Plastic", "Allergy PET").boxColliderRule);
  // Name fragments are case-sensitive, and "soda_can " needs its trailing space.
  EXPECT_EQ(DecideHit(S::Metal, "Metal", "Soda_can (1)").effect, SmashEffect::None);
  EXPECT_EQ(DecideHit(S::Metal, "Metal", "soda_can").effect, SmashEffect::None);
}

bool InList(const PropList& list, const engine::GameObject& prop) {
  return std::any_of(list.begin(), list.end(), [&](const auto& h) { return h.get() == &prop; });
}

TEST(HitRulesInPlay, ATapThrowsABallThatAppliesTheRuleAndReturnsTheProp) {
  for (const HitCase& c : kCases) {
    SCOPED_TRACE(Describe(c));
    ThrowingWorld w;
    w.session->CurrentSmashStageType = c.stage;
    engine::GameObject& prop = w.AddProp(c.prop);
    engine::Handle<engine::GameObject> handle(&prop);
    auto* rb = prop.GetComponent<engine::Rigidbody>();
    const float speedBefore = BeltSpeed::Target();
    struct PieceState {
      bool active;
      engine::Vector3 place;
    };
    std::vector<PieceState> whole;
    for (int i = 0; i + 2 < prop.transform().childCount(); ++i) {
      engine::Transform& piece = prop.transform().GetChild(i);
      whole.push_back({piece.gameObject().activeSelf(), piece.localPosition()});
    }

    w.TapOn(prop);
    ASSERT_EQ(w.BallsInFlight(), 1);
    w.e.RunGameSeconds(0.5);
    EXPECT_EQ(w.BallsInFlight(), 0);  // every case ends the ball

    EXPECT_EQ(GameScore::Value(), c.score);
    EXPECT_NEAR(BeltSpeed::Target() - speedBefore, 0.05f * c.score, 1e-5f);
    EXPECT_EQ(HitCues::ShowCorrectCue, c.reward);
    const int last = prop.transform().childCount() - 1;
    switch (c.fate) {
      case Fate::Spared:
        EXPECT_TRUE(prop.activeSelf());
        EXPECT_FALSE(rb->isKinematic());
        EXPECT_FALSE(prop.transform().GetChild(last - 1).gameObject().activeSelf());
        break;
      case Fate::Vanished:
        EXPECT_FALSE(prop.activeSelf());
        w.e.RunGameSeconds(1.0);
        EXPECT_FALSE(InList(*w.spawner->Targets, prop));
        break;
      case Fate::Smashed: {
        EXPECT_TRUE(rb->isKinematic());
        EXPECT_TRUE(prop.transform().GetChild(last - 1).gameObject().activeSelf());  // the smash effect
        EXPECT_TRUE(prop.activeSelf());  // it leaves only 0.8 s after the hit
        w.e.RunGameSeconds(0.6);
        ASSERT_TRUE(handle);
        EXPECT_FALSE(prop.activeSelf());
        EXPECT_EQ(prop.transform().parent(), &w.stageObject->transform());
        EXPECT_TRUE(InList(c.toTargets ? *w.spawner->Targets : *w.spawner->NonTargets, prop));
        EXPECT_FALSE(InList(c.toTargets ? *w.spawner->NonTargets : *w.spawner->Targets, prop));
        EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::FreezeAll);
        // The prop itself is whole again, so that it can ride, be hit and be judged next time.
        EXPECT_FALSE(rb->isKinematic());
        for (auto* collider : prop.GetComponents<engine::Collider>()) EXPECT_TRUE(collider->enabled());
        if (auto* renderer = prop.GetComponent<engine::MeshRenderer>()) {
          EXPECT_TRUE(renderer->enabled());
        }
        // The last two children stay as the smash and the hit left them; the pieces are put back
        // together (a glass bottle's look is its shards, a plastic item's its intact model).
        EXPECT_TRUE(prop.transform().GetChild(last - 1).gameObject().activeSelf());
        for (int i = 0; i <= last - 2; ++i) {
          engine::Transform& piece = prop.transform().GetChild(i);
          EXPECT_EQ(piece.gameObject().activeSelf(), whole[i].active) << piece.gameObject().name;
          EXPECT_NEAR(engine::Vector3::Distance(piece.localPosition(), whole[i].place), 0, 1e-5f);
          if (auto* shardBody = piece.gameObject().GetComponent<engine::Rigidbody>()) {
            EXPECT_TRUE(shardBody->isKinematic());
          }
        }
        break;
      }
    }
  }
}

TEST(HitRulesInPlay, AReturnedPropRidesAndIsSmashedAgain) {
  ThrowingWorld w;
  w.session->CurrentSmashStageType = S::Glass;
  engine::GameObject& can = w.AddProp({"SodaCan", "soda_can (1)"});
  w.TapOn(can);
  w.e.RunGameSeconds(1.5);
  ASSERT_FALSE(can.activeSelf());
  // The spawner's way back onto the belt.
  can.SetActive(true);
  can.transform().SetParent(&w.propsOnBelt->transform());
  can.transform().SetPosition({0.1f, 0, 0});
  can.GetComponent<engine::Rigidbody>()->SetConstraints(engine::RigidbodyConstraints::None);
  w.e.RunGameSeconds(1.0);  // the cooldown is over
  w.TapOn(can);
  ASSERT_EQ(w.BallsInFlight(), 1);
  w.e.RunGameSeconds(0.5);
  EXPECT_EQ(GameScore::Value(), 2);
  EXPECT_TRUE(can.GetComponent<engine::Rigidbody>()->isKinematic());
}

TEST(HitRulesInPlay, ASmashedPropGoesBackUnderTheCurrentStageNotTheLastBuiltOne) {
  ThrowingWorld w;
  auto& glass = w.stageObject->AddComponent<SmashStage>();
  glass.Type = S::Glass;
  w.session->SmashStages = {engine::Handle<SmashStage>(&glass)};
  w.session->CurrentSmashStageType = S::Glass;
  engine::GameObject& later = engine::GameObject::Create("PlasticStage");
  later.AddComponent<ScenePropManager>();  // wakes last, so it is the managers' Instance
  engine::GameObject& can = w.AddProp({"SodaCan", "soda_can (1)"});
  w.TapOn(can);
  w.e.RunGameSeconds(1.5);
  EXPECT_EQ(can.transform().parent(), &w.stageObject->transform());
}

TEST(HitRulesInPlay, AFruitInTheWayVanishesAndTheBallFliesOnToItsTarget) {
  ThrowingWorld w;
  w.session->CurrentSmashStageType = S::Glass;
  engine::GameObject& can = w.AddProp({"SodaCan", "soda_can (1)"}, {0, 0, 0.6f});
  engine::GameObject& apple = w.AddProp({"Fruits", "Apple (1)", PropShape::Sphere}, {0, 0, 0.3f});
  // The tap meets the can's top, above the apple; the ball then homes on the can's centre,
  // straight through the apple.
  engine::Vector3 top = w.camera->WorldToScreenPoint({0, 0.08f, 0.6f});
  w.TapAt({top.x, top.y});
  ASSERT_EQ(w.BallsInFlight(), 1);
  w.e.RunGameSeconds(0.6);
  EXPECT_FALSE(apple.activeSelf());
  EXPECT_TRUE(can.GetComponent<engine::Rigidbody>()->isKinematic());
  EXPECT_EQ(GameScore::Value(), 1);
}

TEST(HitRulesInPlay, ARewardedHitMakesTheNextOtherHitShowARewardCue) {
  ThrowingWorld w;
  w.session->CurrentSmashStageType = S::Metal;
  engine::GameObject& glass =
      w.AddProp({"Glass", "Glass_bottle (1)", PropShape::Capsule, false, true}, {-0.3f, 0, 0});
  engine::GameObject& fruit = w.AddProp({"Fruits", "Apple (1)", PropShape::Sphere}, {0.3f, 0, 0});
  w.TapOn(glass);
  w.e.RunGameSeconds(0.6);
  ASSERT_TRUE(HitCues::ShowCorrectCue);
  w.TapOn(fruit);
  w.e.RunGameSeconds(0.3);
  EXPECT_FALSE(HitCues::ShowCorrectCue);
  int rewarded = 0;
  for (size_t i = 3; i < w.hitCues->TextCues.size(); ++i)
    rewarded += w.hitCues->TextCues[i]->activeSelf() ? 1 : 0;
  EXPECT_EQ(rewarded, 1);
}

}  // namespace
}  // namespace game
