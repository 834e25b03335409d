// Reference counts changed from many threads at once: the shared object must be deleted
// exactly once, by the thread whose release drops the last reference.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/SharedObject.h"

namespace {
const int threadCount = 8;
const int rounds = 20000;
}  // namespace

TEST(SharedCountThreadTest, DictionaryCopiedAndReleasedEverywhereIsDeletedOnce) {
  // Live counts cover the whole process, so the test compares with the values at its start instead
  // of with zero.
  int dictsBefore = PdfDict::getLiveCount(), arraysBefore = PdfArray::getLiveCount();
  PdfObject shared, item;
  shared.makeDict(nullptr);
  shared.getDict()->set("Type", item.makeName("Page"));
  // The dictionary holds the only reference to this array, so the array count shows whether its
  // entries were released with it.
  shared.getDict()->set("Kids", item.makeArray(nullptr));

  // Each thread starts with its own reference and drops it at the end, so the last of
  // them (or the main thread) deletes the dictionary, in whatever order they finish.
  std::vector<PdfObject> starts(threadCount);
  // Taken before any thread runs, so no thread can find the count already at zero.
  for (PdfObject& s : starts) shared.copyTo(&s);
  std::atomic<int> go{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([&, t] {
      // A plain assignment leaves the count alone: mine takes over the reference of starts[t],
      // which is therefore not released itself.
      PdfObject mine = starts[t];
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < rounds; ++i) {
        PdfObject a, b, kids;
        mine.copyTo(&a);
        a.copyTo(&b);
        // From here b alone keeps this round's reference, and the lookups below must still work.
        a.release();
        EXPECT_TRUE(b.isDictOfType("Page"));
        b.getDict()->lookup("Kids", &kids);
        kids.release();
        b.release();
      }
      mine.release();
    });
  }
  // Given up before go is set, so the threads' eight references are the last ones and one of the
  // threads does the deleting.
  shared.release();
  go.store(1);
  for (auto& th : threads) th.join();
  EXPECT_EQ(PdfDict::getLiveCount(), dictsBefore);
  EXPECT_EQ(PdfArray::getLiveCount(), arraysBefore);
}

namespace {
std::atomic<int> deletions{0};
// Makes deletion visible: a second delete would raise the counter to 2, a leak would leave it at
// 0.
class Counted : public SharedObject {
public:
  ~Counted() override { deletions.fetch_add(1); }
};
}  // namespace

TEST(SharedCountThreadTest, SharedObjectsUnderTheLockAreDeletedOnce) {
  // Has to come before the first sharedIncRef, which ends the process when there is no lock.
  createRefCountLock();
  deletions = 0;
  Counted* object = new Counted();
  // One reference for each thread on top of the one from new, 8 + 1 = 9, matched by a final drop
  // in each thread and one here.
  for (int t = 0; t < threadCount; ++t) sharedIncRef(object);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([object, t] {
      for (int i = 0; i < rounds / 4; ++i) {
        // Odd and even threads use different pairs of functions on the same object, so both pairs
        // must work on one count under one lock.
        if (t % 2) {
          sharedIncRef(object);
          sharedDecRef(object);
        } else {
          sharedIncRefThird(object);
          ReleaseSharedObject(object);
        }
      }
      sharedDecRef(object);
    });
  }
  ReleaseSharedObject(object);
  for (auto& th : threads) th.join();
  EXPECT_EQ(deletions.load(), 1);

  // The bare counter goes 2, 1, 2, 1, 0, and only the drop that reaches 0 answers true.
  int record = 2;
  EXPECT_FALSE(sharedCountDrop(&record));
  sharedCountRaise(&record);
  EXPECT_FALSE(sharedCountDrop(&record));
  EXPECT_TRUE(sharedCountDrop(&record));
  freeRefCountLock();
  EXPECT_EQ(refCountLock, nullptr);
}

TEST(RefCountLockDeathTest, UseBeforeCreateIsFatal) {
  // This style runs the test program afresh for the child instead of only forking, which matters
  // after tests that started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Clears a lock that an earlier test may have left, so the outcome does not depend on test
  // order.
  freeRefCountLock();
  Counted object;
  EXPECT_EXIT(sharedIncRef(&object), ::testing::ExitedWithCode(1),
              "refCountLock used before createRefCountLock");
}
