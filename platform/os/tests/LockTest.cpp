#include "platform/os/Lock.h"

#include <gtest/gtest.h>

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
