/*
 * Runs four small behaviours on a fresh Engine and checks what each leaves in the scene or the
 * application. The shuffle tests seed the shared random generator first, since their results
 * depend on its state. Shuffle builds a parent with numbered children, lets the component work for
 * one frame and reads the places back, so a child's x tells whose place it took. The other tests
 * check the frame rate cap, quitting and the active flag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "game/device/active_state_toggler.h"
#include "game/device/application_manager.h"
#include "game/device/fps_capping.h"
#include "game/device/swap_places.h"

using namespace engine;

namespace {

struct SwapPlacesTest : ::testing::Test {
  Engine engine;
  // Refers into the engine above, so it must be declared after it.
  Scene& scene = engine.scenes().DefaultScene();

  // A parent with `count` children at x = 0, 1, 2, ...; returns the children's x after the shuffle.
  std::vector<float> Shuffle(int count, uint64_t seed, std::vector<std::string>* order = nullptr) {
    Random::InitState(seed);
    GameObject& parent = scene.CreateGameObject("Props");
    // The parent stays inactive until its children and the component are in place, so the shuffle
    // finds the full set of children when it runs.
    parent.SetActive(false);
    for (int i = 0; i < count; ++i) {
      GameObject& c = scene.CreateGameObject("prop" + std::to_string(i), &parent.transform());
      c.transform().SetLocalPosition({static_cast<float>(i), 0.5f, 0});
    }
    auto& swap = parent.AddComponent<game::swapPlaces>();
    parent.SetActive(true);
    engine.Step();
    std::vector<float> xs;
    for (Transform* c : parent.transform().children()) xs.push_back(c->position().x);
    if (order)
      for (auto& h : swap.ChildPropPos) order->push_back(h->name);
    // Names and positions have been copied out by now. The step lets the destruction finish before
    // a test calls Shuffle again in the same scene.
    Destroy(&parent);
    engine.Step();
    return xs;
  }
};

TEST_F(SwapPlacesTest, ChildrenExchangeTheirPlaces) {
  for (uint64_t seed : {1u, 2u, 3u, 99u}) {
    std::vector<std::string> order;
    std::vector<float> xs = Shuffle(6, seed, &order);
    // Sorting the places shows that none was lost or used twice, whatever the order.
    std::vector<float> sorted = xs;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<float>{0, 1, 2, 3, 4, 5})) << "seed " << seed;
    // The i-th child stands where the i-th entry of ChildPropPos stood.
    ASSERT_EQ(order.size(), 6u);
    // Child i started at x = i, so x names the former owner of a place: if xs[0] is 3, then
    // order[0] must be "prop3".
    for (size_t i = 0; i < order.size(); ++i)
      EXPECT_EQ("prop" + std::to_string(static_cast<int>(xs[i])), order[i]);
  }
}

TEST_F(SwapPlacesTest, SameSeedSameShuffle) {
  EXPECT_EQ(Shuffle(8, 7), Shuffle(8, 7));
  bool someDiffer = false;
  std::vector<float> first = Shuffle(8, 1);
  // Two seeds may happen to give the same order, so one difference among the four is enough.
  for (uint64_t seed = 2; seed < 6; ++seed) someDiffer |= Shuffle(8, seed) != first;
  EXPECT_TRUE(someDiffer);
}

TEST_F(SwapPlacesTest, SingleChildAndNoChildrenStayPut) {
  EXPECT_EQ(Shuffle(1, 5), (std::vector<float>{0}));
  EXPECT_TRUE(Shuffle(0, 5).empty());
}

TEST(SwapPlacesReshuffle, IsAPermutationOfTheList) {
  Engine engine;
  Scene& scene = engine.scenes().DefaultScene();
  std::vector<Handle<GameObject>> list;
  for (int i = 0; i < 10; ++i)
    list.emplace_back(&scene.CreateGameObject(std::string("o").append(std::to_string(i))));
  std::vector<Handle<GameObject>> shuffled = list;
  Random::InitState(11);
  game::swapPlaces::reshuffle(shuffled);
  // Handles are compared by the object they point to, so the shuffle must keep the same ten
  // objects.
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), list.begin(),
                                  [](auto& a, auto& b) { return a.get() == b.get(); }));
}

TEST(FPSCapping, CapsAtThirtyWhateverWasSetBefore) {
  Engine engine;
  for (int before : {-1, 60, 144, 240}) {
    Application::SetTargetFrameRate(before);
    GameObject& o = engine.scenes().DefaultScene().CreateGameObject("fps");
    o.AddComponent<game::FPSCapping>();
    // No frame has run since AddComponent, so the cap applies as soon as the component is added.
    EXPECT_EQ(Application::targetFrameRate(), 30) << before;
    EXPECT_EQ(engine.targetFrameRate, 30);
    Destroy(&o);
    engine.Step();
  }
}

TEST(ApplicationManager, QuitStopsTheFrameLoop) {
  LogCapture log;
  Engine engine;
  auto& app = engine.scenes().DefaultScene().CreateGameObject("app").AddComponent<game::ApplicationManager>();
  engine.Step();
  // Taken before Quit, so the ten requested frames below must add nothing to it.
  long long frames = engine.time().frameCount;
  app.Quit();
  EXPECT_TRUE(Application::isQuitting());
  engine.RunFrames(10);
  EXPECT_EQ(engine.time().frameCount, frames);
}

TEST(ActiveStateToggler, FlipsItsObjectBothWays) {
  Engine engine;
  Scene& scene = engine.scenes().DefaultScene();
  GameObject& panel = scene.CreateGameObject("panel");
  auto& toggler = panel.AddComponent<game::ActiveStateToggler>();
  toggler.ToggleActive();
  EXPECT_FALSE(panel.activeSelf());
  toggler.ToggleActive();  // a button can still reach it while its object is hidden
  EXPECT_TRUE(panel.activeSelf());
  // Under a hidden parent it flips its own flag, not the parent's.
  GameObject& parent = scene.CreateGameObject("parent");
  panel.transform().SetParent(&parent.transform());
  parent.SetActive(false);
  // The panel's own flag was true although the hidden parent kept it from showing, so the toggle
  // turns it to false.
  toggler.ToggleActive();
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_FALSE(parent.activeSelf());
}

}  // namespace
