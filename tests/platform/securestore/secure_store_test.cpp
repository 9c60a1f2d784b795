/*
 * Puts the in-memory secure store through a set, replace, read and remove cycle, and checks that a
 * store from the factory which does not persist says so in the log.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "platform/securestore/secure_store.h"
#include "platform/securestore/secure_store_memory.h"

namespace platform {
namespace {

TEST(SecureStoreTest, MemoryStoreKeepsReplacesAndForgets) {
  MemorySecureStore store;
  EXPECT_FALSE(store.Get("password").has_value());
  EXPECT_TRUE(store.Set("password", "one"));
  EXPECT_TRUE(store.Set("password", "two"));
  EXPECT_EQ(store.Get("password"), "two");
  EXPECT_TRUE(store.Set("empty", ""));
  EXPECT_EQ(store.Get("empty"), "");
  EXPECT_TRUE(store.Remove("password"));
  EXPECT_FALSE(store.Get("password").has_value());
  EXPECT_FALSE(store.persistent());
}

TEST(SecureStoreTest, WithoutAKeyringTheFallbackWarns) {
  engine::LogCapture log;
  auto store = MakeSecureStore("test-profile");
  ASSERT_TRUE(store);
  // The outcome depends on the machine: a persistent store has nothing to warn about, so the log
  // is checked only otherwise.
  if (!store->persistent()) {
    EXPECT_TRUE(log.ContainsSubstring("kept in memory for this run only"));
  }
}

}  // namespace
}  // namespace platform
