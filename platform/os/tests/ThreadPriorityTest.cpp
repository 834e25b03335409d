#include <gtest/gtest.h>

#include <thread>

#include "platform/os/ThreadPriority.h"

// Lowering is allowed to any thread, and again once lowered.
TEST(OsThreadPriorityTest, AWorkerLowersItself) {
  bool first = false, again = false;
  std::thread worker([&] {
    first = osLowerThreadPriority();
    again = osLowerThreadPriority();
  });
  worker.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(again);
}
