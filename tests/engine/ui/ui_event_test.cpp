// Listener lists of widgets: add, remove, remove all, and changes made while invoking.
#include "engine/ui/ui_event.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(UIEvent, AddRemoveAndRemoveAll) {
  UIEvent<int> event;
  std::string calls;
  int a = event.AddListener([&](int v) { calls += std::string("a").append(std::to_string(v)); });
  int b = event.AddListener([&](int v) { calls += std::string("b").append(std::to_string(v)); });
  EXPECT_NE(a, b);
  event.Invoke(1);
  EXPECT_EQ(calls, "a1b1");
  EXPECT_TRUE(event.RemoveListener(a));
  EXPECT_FALSE(event.RemoveListener(a));  // already gone
  event.Invoke(2);
  EXPECT_EQ(calls, "a1b1b2");
  event.RemoveAllListeners();
  event.Invoke(3);
  EXPECT_EQ(calls, "a1b1b2");
  EXPECT_EQ(event.listenerCount(), 0);
}

TEST(UIEvent, ChangesDuringInvokeTakeEffectSafely) {
  UIEvent<> event;
  std::string calls;
  int second = 0;
  int first = 0;
  first = event.AddListener([&] {
    calls += "1";
    event.RemoveListener(first);               // removes itself
    event.RemoveListener(second);              // and a later one, which must not run now
    event.AddListener([&] { calls += "n"; });  // runs from the next Invoke
  });
  second = event.AddListener([&] { calls += "2"; });
  event.AddListener([&] { calls += "3"; });
  event.Invoke();
  EXPECT_EQ(calls, "13");
  event.Invoke();
  EXPECT_EQ(calls, "133n");
}

TEST(UIEvent, ListenerThatClearsAllStopsTheRest) {
  UIEvent<> event;
  int later = 0;
  event.AddListener([&] { event.RemoveAllListeners(); });
  event.AddListener([&] { ++later; });
  event.Invoke();
  EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace engine
