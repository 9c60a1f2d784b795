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

TEST(LoginThrottleTest, TrackedKeysStayBounded) {
  LoginThrottle throttle(ThrottleLimits{3, 1000000, 60, 100});
  for (int i = 0; i < 10000; ++i) throttle.RecordFailure("user" + std::to_string(i), "a", i / 1000);
  // Only the most recent keys can still be tracked; an early one is forgotten.
  EXPECT_EQ(throttle.RetryAfter("user0", "z", 10), 0);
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
