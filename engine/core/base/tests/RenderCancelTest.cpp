#include "engine/core/base/RenderCancel.h"

#include <gtest/gtest.h>

#include <thread>

TEST(RenderCancel, AbortFromAnotherThreadOrFromThePoll) {
  RenderCancel none;
  EXPECT_FALSE(none.aborted());
  EXPECT_FALSE(renderAborted(nullptr));

  // A request from another thread is seen by the drawing's next poll, and stays.
  RenderCancel flag;
  std::thread([&flag] { flag.requestAbort(); }).join();
  EXPECT_TRUE(flag.abortRequested());
  EXPECT_TRUE(flag.aborted());
  EXPECT_TRUE(renderAborted(&flag));

  // The poll function decides at each poll (a deadline may pass between two pages) and sees
  // the progress counted so far.
  struct Budget {
    RenderCancel* cancel;
    long long maxOps;
  } budget;
  RenderCancel polled(
      [](void* d) {
        Budget* b = (Budget*)d;
        return b->cancel->opsRun() >= b->maxOps ? 1 : 0;
      },
      &budget);
  budget = {&polled, 100};
  polled.addOps(99);
  EXPECT_FALSE(polled.aborted());
  polled.addOps(1);
  polled.pageDone();
  EXPECT_TRUE(polled.aborted());
  EXPECT_FALSE(polled.abortRequested());
  budget.maxOps = 1000;
  EXPECT_FALSE(polled.aborted());
  EXPECT_EQ(polled.opsRun(), 100);
  EXPECT_EQ(polled.pagesDone(), 1);
}
