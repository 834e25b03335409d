// The page text service: the cache and its lock protocol over a many-page document, and the
// line builder on words placed by hand.
#include "text/CTextService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/support/FontDictTestSupport.h"
#include "text/PageText.h"

namespace {

// Object 1 is the catalog and 2 the page tree. Page index p takes object 3 + 2p and its content
// the next one, so index 1 is object 5 with content 6. Each page shows two lines, five words in
// all.
std::string bookPdf(int pages) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int p = 0; p < pages; ++p) {
    int pageNum = 3 + 2 * p;
    kids += std::to_string(pageNum) + " 0 R ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(pageNum + 1) +
        " 0 R /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
    objects.push_back(streamObject("BT /F1 12 Tf 72 700 Td (Page " + std::to_string(p + 1) +
                                   " text) Tj 0 -14 Td (second line) Tj ET"));
  }
  // Slot 1 was reserved empty so that the page tree stays object 2, the number the catalog and
  // each page's /Parent already name; its kids are known only after the loop.
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " /MediaBox [0 0 612 792] >>";
  return makePdf(objects);
}

// The try runs on a second thread because a recursive lock would let its own holder in again and
// look free. The join comes before the result is read, so the two threads never touch it at once.
bool lockIsFree(CTextService* service) {
  bool free = false;
  std::thread other([&] {
    free = service->lock->try_lock();
    // Given back at once, so that probing leaves the lock as it was found.
    if (free) service->lock->unlock();
  });
  other.join();
  return free;
}

class CTextServiceTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  fonttest::ConfiguredSettings settings{""};
};

// Pages count from 1, so 0 and 3 both lie outside a two-page document. A null result means the
// lock is not held and no UnlockPageText is owed; an entry means the caller holds the lock until
// it unlocks.
TEST_F(CTextServiceTest, PagesOutOfRangeTakeNoLock) {
  TempFile file(bookPdf(2));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  CTextService service(&doc);
  EXPECT_EQ(service.pageCount, 2);
  EXPECT_EQ(service.LockPageText(0, true, true, true), nullptr);
  EXPECT_EQ(service.LockPageText(3, true, true, true), nullptr);
  EXPECT_TRUE(lockIsFree(&service));
  CTextPageCacheEntry* entry = service.LockPageText(2, true, true, true);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(lockIsFree(&service));
  ASSERT_NE(entry->lineStarts, nullptr);
  // Line starts are word indices: "Page 2 text" is words 0 to 2, so "second line" begins at word
  // 3.
  EXPECT_EQ(*entry->lineStarts, (std::vector<int>{0, 3}));
  service.UnlockPageText();
  EXPECT_TRUE(lockIsFree(&service));
}

// The steps build on each other. Pages 1 to 21 go into twenty places, so page 1 drops out and page
// 2 is the oldest. Checks of what is cached read the map directly, because Find would move the
// page to the front and change which one goes next.
TEST_F(CTextServiceTest, TheCacheKeepsTheTwentyMostRecentPages) {
  TempFile file(bookPdf(22));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  CTextService service(&doc);
  service.recordOperatorLists = true;
  for (int p = 1; p <= 21; ++p) {
    ASSERT_NE(service.LockPageText(p, true, false, true), nullptr) << p;
    service.UnlockPageText();
  }
  EXPECT_EQ(service.cache->recency->length, 20);
  EXPECT_EQ(service.cache->map->lookup(1), nullptr);  // the least recently used went first
  ASSERT_NE(service.cache->Find(2), nullptr);         // a hit is now the most recent
  EXPECT_EQ(((CTextPageCacheEntry*)service.cache->recency->items[0])->pageNumber, 2);
  // Find has just moved page 2 to the front, which leaves page 3 the oldest, so caching page 22
  // pushes out 3 and not 2.
  ASSERT_NE(service.LockPageText(22, true, false, true), nullptr);
  service.UnlockPageText();
  EXPECT_NE(service.cache->map->lookup(2), nullptr);
  EXPECT_EQ(service.cache->map->lookup(3), nullptr);

  // Without layout first, with layout later: lines come with the second request only.
  CTextPageCacheEntry* plain = service.LockPageText(5, true, false, true);
  EXPECT_EQ(plain->lineStarts, nullptr);
  service.UnlockPageText();
  CTextPageCacheEntry* laidOut = service.LockPageText(5, true, true, true);
  // The layout is added to the cached entry in place; no second entry is made for the page.
  EXPECT_EQ(laidOut, plain);
  EXPECT_NE(laidOut->lineStarts, nullptr);
  service.UnlockPageText();

  service.InvalidatePage(5);
  service.InvalidatePage(1);  // not cached: nothing changes
  EXPECT_EQ(service.cache->map->lookup(5), nullptr);
  // Twenty entries less page 5; the call for page 1 takes nothing off.
  EXPECT_EQ(service.cache->recency->length, 19);
  service.Reset();
  EXPECT_EQ(service.cache, nullptr);
  // With false as the second argument the entry stays out of the cache. The service holds it in
  // uncachedEntry only until the unlock, so the pointer must not be used after that.
  CTextPageCacheEntry* again = service.LockPageText(5, false, true, true);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(service.uncachedEntry, again);
  service.UnlockPageText();
  EXPECT_EQ(service.uncachedEntry, nullptr);

  // ExtractPageText returns with the lock free and the lines built, and the entry belongs to the
  // caller, hence the delete below.
  CTextPageCacheEntry* own = service.ExtractPageText(7);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(lockIsFree(&service));
  EXPECT_NE(own->lineStarts, nullptr);
  delete own;
}

// The second entry is allocated before Add can drop the first, so their addresses must differ. The
// first pointer is only compared afterwards, never read, since its entry has been replaced.
TEST(CTextPageCacheTest, AddingAPageAgainReplacesItsEntry) {
  CTextPageCache cache;
  CTextPageCacheEntry* first = cache.Add(4, new CTextPageCacheEntry(new PageText(true), 4));
  CTextPageCacheEntry* second = cache.Add(4, new CTextPageCacheEntry(new PageText(true), 4));
  EXPECT_NE(first, second);
  EXPECT_EQ(cache.recency->length, 1);
  EXPECT_EQ(cache.Find(4), second);
  EXPECT_EQ(cache.Add(5, nullptr), nullptr);
  EXPECT_EQ(cache.Remove(4, true), 1);
  EXPECT_EQ(cache.Remove(4, true), 0);
}

// Words placed by hand: one character per point of width, ascent 0.7 and descent 0.2 of the
// size, turned by the given angle.
class Lines : public testing::Test {
protected:
  // Owned by the fixture until lines() passes it to a cache entry and clears the pointer, which
  // keeps the destructor from deleting it again. So a test places all its words first and calls
  // lines() once.
  PageText* text = new PageText(true);
  // Each character advances half the size: three at size 12 from x 100 end at 118. With y growing
  // downwards, the ascent of an upright word is negative and a positive angle turns the word down
  // the page.
  void word(double x, double y, double size, int length, double degrees = 0) {
    double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
    PageChar ch;
    ch.fontSize = size;
    ch.dx = 0.5 * size * c;
    ch.dy = 0.5 * size * s;
    ch.ascentDx = 0.7 * size * s;
    ch.ascentDy = -0.7 * size * c;
    ch.descentDx = -0.2 * size * s;
    ch.descentDy = 0.2 * size * c;
    ch.x = x;
    ch.y = y;
    PageWord* w = new PageWord(ch);
    for (int i = 0; i < length; ++i) {
      ch.x = x + i * ch.dx;
      ch.y = y + i * ch.dy;
      w->addChar(ch, 'a');
    }
    // Words are chained in the order they are placed, and the indices that lines() returns count
    // along this chain.
    if (text->lastWord)
      text->lastWord->next = w;
    else
      text->firstWord = w;
    text->lastWord = w;
  }
  // The service has no document to count pages from, so the count is set by hand. The starts are
  // copied out before the vector is freed, and a null result becomes an empty list.
  std::vector<int> lines() {
    CTextService service(nullptr);
    service.pageCount = 1;
    CTextPageCacheEntry entry(text, 1);
    text = nullptr;
    std::vector<int>* starts = service.BuildLines(1, &entry);
    std::vector<int> out = starts ? *starts : std::vector<int>{};
    delete starts;
    return out;
  }
  ~Lines() override { delete text; }
};

TEST_F(Lines, SizesFarApartSplitALineUnlessTheFirstWordIsOneLetter) {
  word(100, 100, 10, 2);  // ends at 110
  word(113, 100, 24, 3);
  EXPECT_EQ(lines(), (std::vector<int>{0, 1}));
}

// The single letter ends at 105, so the gap of 3 and the sizes 10 and 24 match the test above;
// only the length of the first word differs.
TEST_F(Lines, AOneLetterWordSharesTheLine) {
  word(100, 100, 10, 1);
  word(108, 100, 24, 3);
  EXPECT_EQ(lines(), (std::vector<int>{0}));
}

// Directions are whole degrees truncated, so a turn of 2.5 degrees counts as 2.
TEST_F(Lines, ATurnOfTwoDegreesStartsALine) {
  // This word ends at 118, 7 points before the next. The second and third words have the same
  // direction, so only the change at word 1 starts a line.
  word(100, 100, 12, 3);
  word(125, 100, 12, 3, 2.5);
  word(150, 100, 12, 3, 2.5);
  EXPECT_EQ(lines(), (std::vector<int>{0, 1}));
}

TEST_F(Lines, TheNextBaselineStartsALine) {
  word(100, 100, 12, 3);
  word(125, 100, 12, 3);
  word(100, 114, 12, 3);
  EXPECT_EQ(lines(), (std::vector<int>{0, 2}));
}

}  // namespace
