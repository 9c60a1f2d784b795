// Event assets and their listeners: registration while enabled, newest first, the frame-end delay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/session/game_assets.h"
#include "game/session/game_event_listener.h"
#include "game/session/game_event_so.h"

namespace game {
namespace {

// Each listener writes its name into calls when it answers, so the list shows both who answered
// and in what order.
class GameEvents : public ::testing::Test {
 protected:
  GameEventListener& Listener(const std::string& name, bool delay = false) {
    auto& l = engine::GameObject::Create(name).AddComponent<GameEventListener>();
    l.delayAFrame = delay;
    l.gameEvent = event;
    // The name is copied into the lambda, because the caller's string is often a temporary that is
    // gone before the event is raised.
    l.OnEventRaiseListeners.AddListener([this, name] { calls.push_back(name); });
    // Registered when it was enabled, before the response was wired; re-enable to be sure of it.
    l.SetEnabled(false);
    // Enabling registers the listener again as the newest, so listeners rank in the order in which
    // the test creates them.
    l.SetEnabled(true);
    return l;
  }

  engine::Engine e;
  std::shared_ptr<GameEventSO> event = std::make_shared<GameEventSO>();
  std::vector<std::string> calls;
};

TEST_F(GameEvents, RaiseWithoutListenersDoesNothing) {
  event->Raise();
  EXPECT_TRUE(calls.empty());
}

TEST_F(GameEvents, NewestListenerAnswersFirstAndEachOnce) {
  Listener("A");
  GameEventListener& b = Listener("B");
  // If the event kept duplicates, B would answer twice and the list would read "B", "B", "A".
  event->RegisterListener(b);  // a second registration changes nothing
  event->Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"B", "A"}));
}

TEST_F(GameEvents, DisabledOrUnknownListenersChangeNothing) {
  GameEventListener& a = Listener("A");
  a.SetEnabled(false);
  event->UnregisterListener(a);  // not registered any more: nothing happens
  event->Raise();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(event->listenerCount(), 0u);
}

TEST_F(GameEvents, DelayedListenerAnswersAtTheEndOfTheFrameOnce) {
  Listener("Late", /*delay=*/true);
  Listener("Now");
  struct Raiser : engine::Component {
    std::shared_ptr<GameEventSO> event;
    std::vector<std::string>* calls = nullptr;
    int raises = 0;
    void Update() override {
      // Raises in the first update only, so a second "Late" after the next frame could come only
      // from a delayed answer that repeats.
      if (raises++ == 0) {
        event->Raise();
        calls->push_back("after raise");
      }
    }
    void LateUpdate() override { calls->push_back("late update"); }
  };
  auto& r = engine::GameObject::Create("Raiser").AddComponent<Raiser>();
  r.event = event;
  r.calls = &calls;
  e.Step();
  // "Now" answers inside Raise, before the raiser goes on. "Late" waits until every LateUpdate of
  // the same frame is over.
  EXPECT_EQ(calls, (std::vector<std::string>{"Now", "after raise", "late update", "Late"}));
  e.Step();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Late"), 1);
}

TEST_F(GameEvents, AResponseThatUnregistersListenersDuringTheRaiseIsSafe) {
  GameEventListener& a = Listener("A");
  GameEventListener& b = Listener("B");
  GameEventListener& c = Listener("C");
  // C is the newest and answers first. Its first response logs "C", and this second one disables A
  // and B before their turn, so the raise has to cope with a list that shrinks while it is being
  // walked.
  c.OnEventRaiseListeners.AddListener([&] {
    a.SetEnabled(false);
    b.SetEnabled(false);
  });
  event->Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"C"}));
}

TEST_F(GameEvents, VariableAssetsAreSharedByEveryHolder) {
  auto& assets = GameAssets::Current();
  // Both pointers refer to one asset, so a value written through one holder is seen by the other
  // without any message between them.
  std::shared_ptr<BoolSO> spawnerFlag = assets.IsSinglePlayer;
  std::shared_ptr<BoolSO> uiFlag = assets.IsSinglePlayer;
  uiFlag->Value = true;
  EXPECT_TRUE(spawnerFlag->Value);
  EXPECT_TRUE(assets.IsSoundOn->Value);
}

}  // namespace
}  // namespace game
