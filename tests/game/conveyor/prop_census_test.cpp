// Where a skipped spawn's debug line says the pool's props are: each prop of the pool's kind is
// counted once, in the place it is.
#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "game/conveyor/prop_body.h"
#include "game/conveyor/prop_census.h"
#include "tests/game/level_fixture.h"

namespace game::testing {
namespace {

using PropCensusTest = LevelFixture;

TEST_F(PropCensusTest, EachPropOfThePoolsKindIsCountedOnceWhereItIs) {
  SmashStage& glass = PrepareStage(SmashStageType::Glass);
  PropList& targets = *glass.StageTargetProps;
  PropList& goods = *glass.StageNonTargetProps;
  std::vector<engine::Handle<engine::GameObject>> all;
  for (engine::Transform* child : glass.transform().children()) all.emplace_back(child->gameObject());
  const int total = static_cast<int>(targets.size());
  ASSERT_GE(total, 10);
  std::vector<engine::GameObject*> t;
  for (const auto& h : targets) t.push_back(h.get());
  auto unlist = [&](engine::GameObject* prop) {
    std::erase(targets, engine::Handle<engine::GameObject>(prop));
  };
  auto onBelt = [&](engine::GameObject* prop, bool active, bool kinematic) {
    unlist(prop);
    prop->transform().SetParent(&PropsOnBelt(), false);
    UnfreezeProp(*prop);
    prop->SetActive(active);
    prop->GetComponent<engine::Rigidbody>()->SetIsKinematic(kinematic);
  };

  UnfreezeProp(*t[1]);         // listed, not waiting
  onBelt(t[2], true, false);   // riding
  onBelt(t[3], true, true);    // smashed
  onBelt(t[4], false, false);  // switched off on the belt
  unlist(t[5]);                // taken off the belt, loose
  UnfreezeProp(*t[5]);
  t[5]->SetActive(true);
  unlist(t[6]);  // hidden
  UnfreezeProp(*t[6]);
  unlist(t[7]);  // waiting, in no pool of this stage
  unlist(t[8]);  // elsewhere
  t[8]->transform().SetParent(nullptr, false);
  unlist(t[9]);  // in the other pool
  AddToPool(goods, engine::Handle<engine::GameObject>(t[9]));

  const PropCensus c = TakePropCensus(all, /*isTarget=*/true, targets, goods);
  EXPECT_EQ(c.listed, total - 9);
  EXPECT_EQ(c.listedNotWaiting, 1);
  EXPECT_EQ(c.riding, 1);
  EXPECT_EQ(c.smashed, 1);
  EXPECT_EQ(c.hiddenOnBelt, 1);
  EXPECT_EQ(c.offBeltLoose, 1);
  EXPECT_EQ(c.hidden, 1);
  EXPECT_EQ(c.waitingUnlisted, 1);
  EXPECT_EQ(c.elsewhere, 1);
  EXPECT_EQ(c.inOtherPool, 1);
  EXPECT_EQ(TakePropCensus(all, /*isTarget=*/false, goods, targets).listed,
            static_cast<int>(goods.size()) - 1)
      << "the good props, less the target listed among them";

  // An empty pool's skipped spawn says so, and where its props went.
  targets.clear();
  PlaceTrashOnBelt::Instance->GeneratePropTarget();
  EXPECT_TRUE(log.Contains("skipped prop instantiation", engine::LogLevel::Warning));
  EXPECT_TRUE(log.ContainsSubstring(
      "Skipped spawn of an empty pool: Glass stage's targets: 0 listed (0 not waiting), "
      "1 in the other pool, 1 riding, 1 smashed on the belt"));
}

}  // namespace
}  // namespace game::testing
