#include <future>

#include <gtest/gtest.h>

#include "server/accounts/hash_worker_pool.h"
#include "server/accounts/login_throttle.h"

namespace server {
namespace {

TEST(LoginThrottleTest, WaitLastsUntilTheOldestCountedFailureLeavesTheWindow) {
  LoginThrottle throttle(ThrottleLimits{3, 100, 60, 1000});
  throttle.RecordFailure("u", "a", 0);
  throttle.RecordFailure("u", "a", 10);
  EXPECT_EQ(throttle.RetryAfter("u", "a", 20), 0);
  throttle.RecordFailure("u", "a", 20);
  EXPECT_EQ(throttle.RetryAfter("u", "a", 20), 40);  // the failure at 0 ages out at 60
  EXPECT_EQ(throttle.RetryAfter("U", "b", 59), 1);
  EXPECT_EQ(throttle.RetryAfter("u", "a", 60), 0);
  throttle.RecordSuccess("u");
  throttle.RecordFailure("u", "a", 61);
  EXPECT_EQ(throttle.RetryAfter("u", "a", 61), 0) << "a success clears the name's count";
}

TEST(LoginThrottleTest, LoginsCountFromAdmissionAndWaitWhileOthersAreChecked) {
  LoginThrottle throttle(ThrottleLimits{3, 4, 60, 1000, 2});
  int retried = 0;
  auto retry = [&] { ++retried; };
  auto admit = [&](const char* name, const char* address, int64_t now) {
    return throttle.Admit(name, address, now, retry).kind;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(admit("u", "a", 10), Admission::Admitted) << i;
  EXPECT_EQ(admit("U", "b", 10), Admission::Waiting) << "three checks of one name in flight fill its limit";
  EXPECT_EQ(throttle.waiting(), 1u);

  // One check fails: it stays counted, and the waiting login, let go, finds the limit still full.
  auto released = throttle.Finish("u", "a", 10, LoginOutcome::Failed);
  EXPECT_EQ(released.size(), 1u);
  EXPECT_EQ(admit("u", "b", 10), Admission::Waiting);
  // One was never checked: it counts for nothing, and makes room.
  released = throttle.Finish("u", "a", 10, LoginOutcome::NotChecked);
  ASSERT_EQ(released.size(), 1u);
  released.front()();
  EXPECT_EQ(retried, 1);
  EXPECT_EQ(admit("u", "b", 11), Admission::Admitted);

  // The last check of the name fails: every waiting login is let go, and now failures fill it.
  EXPECT_EQ(admit("u", "c", 11), Admission::Waiting);
  EXPECT_EQ(throttle.Finish("u", "a", 10, LoginOutcome::Failed).size(), 1u);
  EXPECT_EQ(admit("u", "c", 11), Admission::Waiting) << "still full, and one is still being checked";
  released = throttle.Finish("u", "b", 11, LoginOutcome::Failed);
  EXPECT_EQ(released.size(), 1u);
  Admission refused = throttle.Admit("u", "c", 11, retry);
  EXPECT_EQ(refused.kind, Admission::Refused);
  EXPECT_EQ(refused.retryAfterSeconds, 59);
  EXPECT_EQ(throttle.waiting(), 0u);
}

TEST(LoginThrottleTest, ASuccessClearsTheNameAndTakesItselfOffTheAddress) {
  LoginThrottle throttle(ThrottleLimits{3, 2, 60, 1000, 10});
  auto nothing = [] {};
  EXPECT_EQ(throttle.Admit("v", "a", 0, nothing).kind, Admission::Admitted);
  EXPECT_EQ(throttle.Admit("w", "a", 0, nothing).kind, Admission::Admitted);
  EXPECT_EQ(throttle.Admit("x", "a", 0, nothing).kind, Admission::Waiting)
      << "two in flight from one address";
  throttle.Finish("v", "a", 0, LoginOutcome::Succeeded);
  EXPECT_EQ(throttle.Admit("x", "a", 1, nothing).kind, Admission::Admitted);
  throttle.Finish("w", "a", 0, LoginOutcome::Failed);
  throttle.Finish("x", "a", 1, LoginOutcome::Failed);
  EXPECT_EQ(throttle.Admit("y", "a", 2, nothing).kind, Admission::Refused) << "two failures fill the address";
  EXPECT_EQ(throttle.Admit("y", "b", 2, nothing).kind, Admission::Admitted);
}

TEST(LoginThrottleTest, WaitingLoginsAreBounded) {
  LoginThrottle throttle(ThrottleLimits{1, 100, 60, 1000, 2});
  auto nothing = [] {};
  EXPECT_EQ(throttle.Admit("u", "a", 0, nothing).kind, Admission::Admitted);
  EXPECT_EQ(throttle.Admit("u", "a", 0, nothing).kind, Admission::Waiting);
  EXPECT_EQ(throttle.Admit("u", "a", 0, nothing).kind, Admission::Waiting);
  EXPECT_EQ(throttle.Admit("u", "a", 0, nothing).kind, Admission::Full);
  EXPECT_EQ(throttle.TakeWaiting().size(), 2u);
  EXPECT_EQ(throttle.waiting(), 0u);
}

TEST(LoginThrottleTest, TrackedKeysStayBounded) {
  LoginThrottle throttle(ThrottleLimits{3, 1000000, 60, 100});
  for (int i = 0; i < 10000; ++i) throttle.RecordFailure("user" + std::to_string(i), "a", i / 1000);
  // Only the most recent keys can still be tracked; an early one is forgotten.
  EXPECT_EQ(throttle.RetryAfter("user0", "z", 10), 0);
}

TEST(HashWorkerPoolTest, SubmitReturnsAtOnceAndTheWorkRunsLater) {
  HashWorkerPool pool(1, 1);
  std::promise<void> started, release, ran;
  ASSERT_TRUE(pool.Submit([&] {
    started.set_value();
    release.get_future().wait();
  }));
  started.get_future().wait();
  ASSERT_TRUE(pool.Submit([&] { ran.set_value(); }));
  EXPECT_FALSE(pool.Submit([] { FAIL() << "must not run"; })) << "the queue holds one";
  release.set_value();
  ran.get_future().wait();
}

TEST(HashWorkerPoolTest, RefusesWorkWhenTheQueueIsFull) {
  HashWorkerPool pool(1, 1);
  std::promise<void> release, started;
  auto blocker = std::async(std::launch::async, [&] {
    return pool.Run([&] {
      started.set_value();
      release.get_future().wait();
    });
  });
  started.get_future().wait();
  auto queued = std::async(std::launch::async, [&] { return pool.Run([] {}); });
  while (pool.queued() == 0) std::this_thread::yield();
  EXPECT_FALSE(pool.Run([] { FAIL() << "must not run"; }));
  release.set_value();
  EXPECT_TRUE(blocker.get());
  EXPECT_TRUE(queued.get());
}

TEST(HashWorkerPoolTest, ItsDefaultSizeIsTheUsableCoresUpToTheMostUseful) {
  const struct {
    int cores;
    size_t threads;
  } cases[] = {{0, 1}, {1, 1}, {4, 4}, {8, 8}, {15, HashWorkerPool::kMostUsefulThreads}, {256, 8}};
  for (const auto& c : cases) EXPECT_EQ(HashWorkerPool::DefaultThreads(c.cores), c.threads) << c.cores;
}

}  // namespace
}  // namespace server
