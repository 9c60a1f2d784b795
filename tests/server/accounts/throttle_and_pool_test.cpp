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

TEST(LoginThrottleTest, AnAdmittedLoginCountsUntilItSucceedsOrIsWithdrawn) {
  LoginThrottle throttle(ThrottleLimits{3, 4, 60, 1000});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(throttle.Admit("u", "a", 10), 0) << i;
  EXPECT_EQ(throttle.Admit("U", "b", 10), 60) << "three checks in flight fill the name's limit";
  throttle.Withdraw("u", "a", 10);  // one was never checked
  EXPECT_EQ(throttle.Admit("u", "a", 11), 0);
  EXPECT_EQ(throttle.Admit("v", "a", 11), 0);
  EXPECT_EQ(throttle.Admit("w", "a", 11), 59) << "four in flight from one address fill its limit";
  throttle.Succeeded("u", "a", 11);
  EXPECT_EQ(throttle.Admit("u", "a", 12), 0) << "a success clears the name and gives back its address count";
  EXPECT_EQ(throttle.Admit("w", "a", 12), 58) << "the address's other attempts still count";
  EXPECT_EQ(throttle.Admit("w", "c", 70), 0) << "attempts leave the window";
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

}  // namespace
}  // namespace server
