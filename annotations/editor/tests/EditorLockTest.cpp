// The page lock and the lookups on the locked page.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/OutputDevRecorder.h"
#include "tests/support/RunCommand.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// Another thread's LockPage and UnlockPage of the same editor. A lock that is never released
// would leave that thread waiting for ever: the program then ends with a message instead of
// hanging.
class OtherThreadLock {
public:
  // The lambda starts running as soon as the thread member is constructed. It locks, publishes the
  // answer, keeps the lock until hold is cleared and then unlocks. While LockPage waits for
  // another thread's lock, state stays 0, which is how the tests tell a held lock from a free one.
  OtherThreadLock(CPDFAnnotEditor* editor, int page)
      : thread([this, editor, page] {
          int r = editor->LockPage(page);
          // Stored before state becomes 1, so a test that has seen waitFor(1, ...) succeed can
          // read the answer; until then it is still -2.
          result = r;
          state = 1;
          while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          // A refused lock (-1) leaves nothing to release, so unlocked keeps its -2. An answer of
          // 0 is a lock held on an empty page and has to be given back.
          if (r >= 0) unlocked = editor->UnlockPage();
          state = 2;
        }) {}
  // Clearing hold lets the thread finish, but only if it got past LockPage. A test that holds the
  // lock itself must therefore release it before this object leaves its scope.
  ~OtherThreadLock() {
    hold = false;
    if (!waitFor(2, 5000)) {
      fprintf(stderr, "the editor's page lock was never released\n");
      std::_Exit(1);
    }
    thread.join();
  }
  // Whether the thread got past state within ms milliseconds.
  bool waitFor(int s, int ms) {
    // Polls about once a millisecond. A sleep may last longer than asked, so ms is a lower limit
    // on the wait before false. State 2 also satisfies waitFor(1).
    for (int i = 0; i < ms && state < s; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return state >= s;
  }
  std::atomic<bool> hold{true};
  std::atomic<int> state{0}, result{-2}, unlocked{-2};
  // Declared last because members are initialised in declaration order, and the lambda uses the
  // atomics above from its first moment.
  std::thread thread;
};

std::string twoPageFile(TestTempDir& dir) {
  AnnotDocSpec spec;
  spec.pages = 2;
  // The objects are numbered from 10 in list order, so index 2 is 12 0 R, the note that the popup
  // and the replies point to. All nine sit on page 1; page 2 stays empty.
  spec.annots = {
      "/Subtype /Square /Rect [10 10 50 50] /NM (a)",
      "/Subtype /Circle /Rect [60 60 90 90] /NM (twin) /F 2",
      "/Subtype /Text /Rect [100 100 120 120] /NM (twin)",
      "/Subtype /Popup /Rect [200 200 280 260] /Parent 12 0 R",
      "/Subtype /Text /Rect [100 130 120 150] /IRT 12 0 R /Contents (first)",
      "/Subtype /Text /Rect [100 160 120 180] /IRT 12 0 R /Contents (second)",
      "/Subtype /Text /Rect [100 190 120 210] /IRT 12 0 R /State (Accepted) /StateModel (Review)",
      "/Subtype /Text /Rect [100 220 120 240] /IRT 12 0 R /Contents (third)",
      "/Subtype /Ink /Rect [0 0 30 30] /NM (x) /F 32 /InkList [[1 1 20 20]]",
  };
  return dir.write("two.pdf", annotDocument(spec));
}

}  // namespace

TEST(EditorLock, RefusedLocksAnswerMinusOneAndLeaveTheLockFree) {
  TestTempDir dir;
  std::string path = twoPageFile(dir);
  {
    CPDFAnnotEditor unbound;
    EXPECT_EQ(unbound.LockPage(1), -1);
    EXPECT_EQ(unbound.UnlockPage(), 0);
    // An unbound editor answers -1 here too, so this shows that the call returns instead of
    // waiting.
    OtherThreadLock other(&unbound, 1);
    EXPECT_TRUE(other.waitFor(1, 5000));
    EXPECT_EQ(other.result, -1);
  }
  EditorSession s(path);
  // With two pages, 0, 3 and -1 lie outside the range. The check needs a second thread because one
  // thread can nest locks, so a lock kept by the refusal would go unnoticed from this one.
  for (int page : {0, 3, -1}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(s.editor.LockPage(page), -1);
    EXPECT_EQ(s.editor.GetCurrentPage(), 0);
    OtherThreadLock other(&s.editor, 1);
    ASSERT_TRUE(other.waitFor(1, 5000)) << "the refused lock was taken";
    EXPECT_EQ(other.result, 9);
  }
}

TEST(EditorLock, APageWithoutAnnotationsAnswersZeroAndHoldsTheLock) {
  TestTempDir dir;
  EditorSession s(twoPageFile(dir));
  ASSERT_EQ(s.editor.LockPage(2), 0);
  EXPECT_EQ(s.editor.GetAnnotCount(), 0);
  OtherThreadLock other(&s.editor, 1);
  EXPECT_FALSE(other.waitFor(1, 100)) << "another thread took a held page lock";
  EXPECT_EQ(s.editor.UnlockPage(), 1);
  EXPECT_TRUE(other.waitFor(1, 5000));
  EXPECT_EQ(other.result, 9);
  other.hold = false;
  EXPECT_TRUE(other.waitFor(2, 5000));
  EXPECT_EQ(other.unlocked, 1);
}

TEST(EditorLock, UnlockReleasesOnlyTheHoldersLockWhateverTheDocumentBecame) {
  TestTempDir dir;
  EditorSession s(twoPageFile(dir));
  // Unbound between the two: the lock taken is still released.
  ASSERT_EQ(s.editor.LockPage(1), 9);
  s.editor.Unbind();
  EXPECT_EQ(s.editor.UnlockPage(), 1);
  EXPECT_EQ(s.editor.UnlockPage(), 0);
  // Bound again so that the other thread has a document to lock; without one LockPage would answer
  // -1 whether or not the lock was free.
  s.editor.Bind(s.doc, s.updater.get());
  {
    OtherThreadLock other(&s.editor, 2);
    ASSERT_TRUE(other.waitFor(1, 5000)) << "the lock stayed held after Unbind";
    // A thread that holds nothing cannot release another's lock.
    EXPECT_EQ(s.editor.UnlockPage(), 0);
  }
  // Nested locks of one thread need as many unlocks.
  ASSERT_EQ(s.editor.LockPage(1), 9);
  // This thread now holds the lock twice, on a page with 9 annotations and on one with 0. The
  // first unlock leaves one hold, so the other thread waits until the second.
  ASSERT_EQ(s.editor.LockPage(2), 0);
  EXPECT_EQ(s.editor.UnlockPage(), 1);
  {
    OtherThreadLock other(&s.editor, 1);
    EXPECT_FALSE(other.waitFor(1, 50));
    EXPECT_EQ(s.editor.UnlockPage(), 1);
    EXPECT_TRUE(other.waitFor(1, 5000));
  }
}

TEST(EditorLock, LookupsOnTheLockedPage) {
  TestTempDir dir;
  EditorSession s(twoPageFile(dir));
  EXPECT_EQ(s.editor.FindAnnotByName("a", false), -1) << "no page locked";
  EXPECT_EQ(s.editor.GetAnnotCount(), 0);
  ASSERT_EQ(s.editor.LockPage(1), 9);
  struct Case {
    const char* name;
    // Names match whole, so tw and twins find nothing. Of the two annotations named twin the lower
    // index is returned, although that one is hidden.
    int index;
  } names[] = {{"a", 0}, {"twin", 1}, {"x", 8}, {"", -1}, {nullptr, -1}, {"tw", -1}, {"twins", -1}};
  for (const Case& c : names) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(s.editor.FindAnnotByName(c.name, false), c.index);
    EXPECT_EQ(s.editor.FindAnnotByName(c.name, true), c.index);
  }
  EXPECT_EQ(s.editor.FindAnnotByRef(12), 2);
  EXPECT_EQ(s.editor.FindAnnotByRef(99), -1);
  EXPECT_EQ(s.editor.GetAnnotRefNum(3), 13);
  EXPECT_EQ(s.editor.GetAnnotRefNum(9), 0);
  ASSERT_NE(s.editor.GetAnnotSubtype(1), nullptr);
  EXPECT_EQ(std::string(s.editor.GetAnnotSubtype(1)->data), "Circle");
  EXPECT_EQ(s.editor.GetAnnotSubtype(-1), nullptr);
  // Hidden, popups and replies and NoView are not visible; the flags are the /F bits only.
  int visible[] = {1, 0, 1, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s.editor.IsAnnotVisible(i), visible[i]) << i;
  EXPECT_EQ(s.editor.GetAnnotFlags(1), 2);
  EXPECT_EQ(s.editor.GetAnnotFlags(3), 0) << "the popup bit stays the program's";
  // Object and generation number must both match: 11 0 is the hidden circle, 11 1 does not exist
  // and 40 is no annotation.
  EXPECT_EQ(s.editor.GetAnnotFlagsByRef(11, 0), 2);
  EXPECT_EQ(s.editor.GetAnnotFlagsByRef(11, 1), -1);
  EXPECT_EQ(s.editor.GetAnnotFlagsByRef(40, 0), -1);
  s.editor.UnlockPage();
}

TEST(EditorLock, RepliesAreCountedBeyondTheBuffer) {
  TestTempDir dir;
  EditorSession s(twoPageFile(dir));
  ASSERT_EQ(s.editor.LockPage(1), 9);
  // Objects 14, 15 and 17 count as replies to 12, while 16 carries a /State and is left out. With
  // room for two the answer is still 3, and nums[2] keeps its 0 because nothing is written past
  // the given size.
  int nums[3] = {0, 0, 0};
  EXPECT_EQ(s.editor.GetReplies(2, nullptr, 0), 3);
  EXPECT_EQ(s.editor.GetReplies(2, nums, 2), 3);
  EXPECT_EQ(nums[0], 14);
  EXPECT_EQ(nums[1], 15);
  EXPECT_EQ(nums[2], 0);
  EXPECT_EQ(s.editor.GetReplies(0, nums, 3), 0);
  EXPECT_EQ(s.editor.GetReplies(9, nums, 3), 0);
  s.editor.UnlockPage();
}

TEST(EditorLock, CountAllAnnotsWalksEveryPage) {
  TestTempDir dir;
  EditorSession s(twoPageFile(dir));
  EXPECT_EQ(s.editor.CountAllAnnots(), 9);
  CPDFAnnotEditor unbound;
  EXPECT_EQ(unbound.CountAllAnnots(), 0);
}

TEST(EditorLock, ADocumentWithoutPagesLocksNothing) {
  TestTempDir dir;
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  PdfDocument doc(new ByteString(dir.write("empty.pdf", f.finishClassic("/Root 1 0 R")).c_str()), nullptr);
  CPDFAnnotEditor editor;
  editor.Bind(&doc, nullptr);
  EXPECT_EQ(editor.LockPage(1), -1);
  EXPECT_EQ(editor.UnlockPage(), 0);
  EXPECT_EQ(editor.CountAllAnnots(), 0);
  EXPECT_EQ(editor.GenerateMissingAppearances(1), 0);
  EXPECT_EQ(editor.GetPageAnnotsDict(1), nullptr);
}

TEST(EditorLock, EditingAndRenderingThreadsShareTheDocumentLock) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.pages = 2;
  for (int i = 0; i < 6; ++i) {
    int x = 10 + 40 * i;
    spec.annots.push_back("/Subtype /" + std::string(i % 2 ? "Circle" : "Square") + " /Rect [" +
                          std::to_string(x) + " 10 " + std::to_string(x + 30) + " 40] /C [1 0 0]");
  }
  std::string path = dir.write("threads.pdf", annotDocument(spec));
  std::string out = dir.path("threads-saved.pdf");
  {
    EditorSession s(path);
    std::atomic<int> edits{0}, renders{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
      threads.emplace_back([&s, &edits, t] {
        for (int round = 0; round < 20; ++round) {
          // The two editing threads start on different pages and swap in each round. Page 2
          // answers 0, so each thread edits the six annotations of page 1 in 10 of its 20 rounds.
          int count = s.editor.LockPage(1 + (t + round) % 2);
          for (int i = 0; i < count; ++i) {
            s.editor.SetColor(i, round % 2, 0, 1);
            // One thread moves by -1 and the other by 1, ten times each, so the moves cancel out.
            s.editor.MoveAnnot(i, t ? 1 : -1, 0);
            s.editor.SetOpacity(i, 0.5 + 0.02 * round);
            edits += 3;
          }
          // The test is for 0 or more, not for a count above 0: the empty page is locked too, and
          // skipping its unlock would block the other threads.
          if (count >= 0) s.editor.UnlockPage();
        }
      });
      threads.emplace_back([&s, &renders, t] {
        for (int round = 0; round < 20; ++round) {
          OutputDevRecorder device;
          // Rendering does not go through the editor, so the thread takes the document's lock
          // itself around renderPage.
          s.doc->lock();
          renderPage(s.doc, 1 + (t + round) % 2, &device, PageRenderParams(), nullptr);
          s.doc->unlock();
          ++renders;
        }
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(edits, 2 * 10 * 6 * 3) << "page 1 in every other round";
    EXPECT_EQ(renders, 40);
    ASSERT_TRUE(s.save(out));
  }
  // The check of the saved file is left out where qpdf is not installed. Its error output is
  // merged into report, so a failure shows the tool's own message.
  if (haveTool("qpdf")) {
    std::string report;
    EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(out) + " 2>&1", &report), 0) << report;
  }
}
