/*
 * Checks that OsLock keeps threads apart and counts how often its holder has entered.
 */
#include "platform/os/Lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(OsLockTest, SerialisesPlainCounterUpdates) {
  OsLock lock;
  long counter = 0;  // deliberately not atomic: the lock alone must protect it
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        OsLockGuard guard(&lock);
        ++counter;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, 8L * 20000);
}

TEST(OsLockTest, TheHolderMayEnterAgainAndOthersWaitForTheLastLeave) {
  OsLock lock;
  lock.enter();
  lock.enter();
  std::atomic<bool> entered{false};
  std::thread other([&] {
    OsLockGuard guard(&lock);
    entered = true;
  });
  // One of two entries is given back, so this thread still holds the lock.
  lock.leave();
  // The pause gives the other thread time to slip in, had the first leave already released the
  // lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered.load());
  lock.leave();
  other.join();
  EXPECT_TRUE(entered.load());
}
