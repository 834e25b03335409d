/*
 * Checks that a thread may lower its own priority and that its processor time leaves out sleep.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/os/ThreadPriority.h"

// Lowering is allowed to any thread, and again once lowered.
TEST(OsThreadPriorityTest, AWorkerLowersItself) {
  bool first = false, again = false;
  // The lowering runs in a thread of its own, so the thread that runs the tests keeps its
  // priority.
  std::thread worker([&] {
    first = osLowerThreadPriority();
    again = osLowerThreadPriority();
  });
  worker.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(again);
}

TEST(OsThreadPriorityTest, ProcessorTimeCountsWorkNotWaiting) {
  double start = osThreadCpuMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  double slept = osThreadCpuMs() - start;
  start = osThreadCpuMs();
  // volatile keeps the compiler from dropping additions whose result is not used.
  volatile unsigned long long sum = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) sum = sum + 1;
  double worked = osThreadCpuMs() - start;
  // Sleeping 300 ms should cost almost no processor time; 50 leaves room for overhead.
  EXPECT_LT(slept, 50.0);
  EXPECT_GT(worked, slept);
  EXPECT_GT(worked, 0.0);
}
