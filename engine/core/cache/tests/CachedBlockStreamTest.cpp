/*
 * Fixed cases pin down how CachedBlockStream reads, writes, changes length, makes sub-streams and
 * reports errors, mostly at offsets a few bytes from a block boundary. The helpers build a stream
 * with its own cache or a cache for several streams, and read the data back in blocks or by single
 * characters. Later tests give the cache a file and just two memory blocks, so that data has to
 * spill, and then check the file's contents, its removal and what happens when it fails. Writing
 * leaves the position at the end, so tests move it before reading back.
 */
#include "engine/core/cache/CachedBlockStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/cache/tests/BlockCacheTestSupport.h"
#include "tests/support/TestTempDir.h"

namespace {
// This is also the block size a stream gets when its constructor is passed 0, so both kinds of
// cache here use equal blocks.
const int kStreamBlock = 10240;

std::string streamPattern(int size, int seed = 7) {
  std::vector<char> bytes = patternBlock(size, seed);
  return std::string(bytes.begin(), bytes.end());
}

// Reads n bytes from position; fewer when the stream ends or fails.
std::string readAt(CachedBlockStream* s, int position, int n) {
  std::string out((size_t)n, '\0');
  s->setPos(position, 0);
  int got = s->readBlock(&out[0], n);
  // Cutting the result to the bytes really read lets a test ask for more than there is and compare
  // the whole string; a failed read gives an empty one.
  out.resize((size_t)(got > 0 ? got : 0));
  return out;
}

// Reading starts at the current position and does not rewind, so a stream that has just been
// written needs reset() first.
std::string readByChars(Stream* s) {
  std::string out;
  for (int c; (c = s->readChar()) >= 0;) out.push_back((char)c);
  return out;
}

// A writable stream with a memory cache of its own, filled with bytes.
std::unique_ptr<CachedBlockStream> ownStream(const std::string& bytes, const char* tempPath = nullptr,
                                             int cipher = 0, int memoryBlocks = 0,
                                             int blockSize = kStreamBlock) {
  std::unique_ptr<CachedBlockStream> s(
      new CachedBlockStream(0, tempPath, nullptr, cipher, memoryBlocks, blockSize, nullptr));
  // With no bytes nothing is written, so a test can build the stream first and look at the result
  // of its first write itself. EXPECT is used because ASSERT cannot return from a function that
  // has a result.
  if (!bytes.empty()) {
    EXPECT_EQ(s->write(bytes.data(), (int)bytes.size()), (int)bytes.size());
  }
  return s;
}

// Holds one reference to the cache and drops it at the end of the scope. Declare it before the
// streams that use it, so that they are destroyed first.
struct SharedCache {
  CFileBlockCache* cache;
  explicit SharedCache(const char* path = nullptr, int memoryBlocks = 8, int cipher = 0)
      : cache(new CFileBlockCache(path, 0, memoryBlocks, cipher, kStreamBlock)) {}
  ~SharedCache() { cache->Release(); }
};
}  // namespace

TEST(CachedBlockStreamTest, OwnCacheTakesItsArgumentsInOrder) {
  // Zero for the memory block count and the block size selects the defaults, 100 and 10240. The
  // 25000 bytes then need three blocks: two full ones and 4520 bytes in the third.
  CachedBlockStream s(25000, nullptr, nullptr, 0, 0, 0, nullptr);
  EXPECT_EQ(s.getStreamKind(), 11);
  EXPECT_EQ(s.getLength(), 25000);
  EXPECT_EQ(s.getBlockSize(), 10240);
  EXPECT_EQ(s.getCache()->GetMemoryBlockCount(), 100);
  EXPECT_EQ(s.getCache()->GetBlockCount(), 3);
  EXPECT_TRUE(s.isUsable());
  // hasFileName is true even without a temporary path, while getFileName returns null, so the
  // first does not promise a usable name.
  EXPECT_TRUE(s.hasFileName());
  EXPECT_EQ(s.getFileName(), nullptr);
  EXPECT_EQ(s.getPos(), 0);

  CachedBlockStream http(100000, nullptr, nullptr, 1, 320, 32768, nullptr);
  EXPECT_EQ(http.getBlockSize(), 32768);
  EXPECT_EQ(http.getCache()->GetMemoryBlockCount(), 320);
}

TEST(CachedBlockStreamTest, WritesAndReadsAcrossBlocks) {
  std::string bytes = streamPattern(3 * kStreamBlock + 123);
  auto s = ownStream(bytes);
  EXPECT_EQ(s->getLength(), (int)bytes.size());
  EXPECT_EQ(s->getPos(), (int)bytes.size());
  s->reset();
  EXPECT_EQ(readByChars(s.get()), bytes);
  // Asking for 50 bytes too many must give a short read that ends at the data's end, not a
  // failure.
  EXPECT_EQ(readAt(s.get(), 0, (int)bytes.size() + 50), bytes);
  // The read starts at 10237, takes three bytes from the first block and seven from the second,
  // and leaves the position at 10247.
  EXPECT_EQ(readAt(s.get(), kStreamBlock - 3, 10), bytes.substr(kStreamBlock - 3, 10));
  EXPECT_EQ(s->getPos(), kStreamBlock + 7);
  EXPECT_EQ(s->peekChar(), (unsigned char)bytes[kStreamBlock + 7]);
  // A direction of -1 counts back from the end: 30843 bytes less 10 gives position 30833.
  s->setPos(10, -1);
  EXPECT_EQ(s->getPos(), (int)bytes.size() - 10);
  EXPECT_EQ(readByChars(s.get()), bytes.substr(bytes.size() - 10));
}

TEST(CachedBlockStreamTest, WritingBeyondTheEndZeroFills) {
  SharedCache shared;
  CachedBlockStream s(shared.cache, nullptr);
  EXPECT_EQ(s.getLength(), 0);
  // Two bytes before the block boundary, so "HE" ends block 0 and "LLO" begins block 1, and the
  // length becomes 10243.
  EXPECT_EQ(s.seek(10238), 10238);
  EXPECT_EQ(s.getLength(), 0);  // a seek alone does not grow the data
  EXPECT_EQ(s.write("HELLO", 5), 5);
  EXPECT_EQ(s.getLength(), 10243);
  EXPECT_EQ(s.getPos(), 10243);
  EXPECT_TRUE(s.hasBlock(0));
  EXPECT_TRUE(s.hasBlock(1));
  EXPECT_EQ(readAt(&s, 0, 20000), std::string(10238, '\0') + "HELLO");

  // A write far beyond the end fills the blocks between with zeros too.
  s.seek(5 * kStreamBlock + 1);
  EXPECT_EQ(s.write("x", 1), 1);
  std::string all = readAt(&s, 0, 6 * kStreamBlock);
  EXPECT_EQ(all.size(), (size_t)(5 * kStreamBlock + 2));
  // The gap runs from 10243 up to the new byte at 51201, which makes 40958 zeros.
  EXPECT_EQ(all.substr(10243), std::string(5 * kStreamBlock + 1 - 10243, '\0') + "x");

  // Shrinking and growing again never brings old bytes back.
  std::string bytes = streamPattern(3 * kStreamBlock);
  auto own = ownStream(bytes);
  own->setLength(kStreamBlock + 5);
  own->setLength(3 * kStreamBlock);
  // The cut keeps 10245 bytes, five of them in the second block. The other 20475 must read as
  // zeros, both the rest of that partly kept block and the whole block dropped after it.
  EXPECT_EQ(readAt(own.get(), 0, 3 * kStreamBlock),
            bytes.substr(0, kStreamBlock + 5) + std::string(2 * kStreamBlock - 5, '\0'));
  own->setLength(kStreamBlock + 5);
  own->seek(2 * kStreamBlock + 3);
  EXPECT_EQ(own->write("y", 1), 1);
  // Here the growth comes from a write at 20483 instead of setLength, so 10238 zeros lie between
  // the kept bytes and the "y".
  EXPECT_EQ(readAt(own.get(), 0, 3 * kStreamBlock),
            bytes.substr(0, kStreamBlock + 5) + std::string(kStreamBlock - 2, '\0') + "y");
}

TEST(CachedBlockStreamTest, StreamsOnASharedCacheKeepTheirBlocksApart) {
  SharedCache shared;
  CFileBlockCache* cache = shared.cache;
  {
    CachedBlockStream a(cache, nullptr), b(cache, nullptr);
    a.write("aaaa", 4);
    b.write("bbbb", 4);
    // Two different cache blocks, neither of them block 0.
    EXPECT_EQ(cache->GetBlockCount(), 3);
    EXPECT_FALSE(cache->HasBlock(0));
    EXPECT_TRUE(cache->HasBlock(1));
    EXPECT_TRUE(cache->HasBlock(2));
    EXPECT_EQ(readAt(&a, 0, 10), "aaaa");
    EXPECT_EQ(readAt(&b, 0, 10), "bbbb");
    {
      CachedBlockStream c(cache, nullptr);
      std::string three = streamPattern(3 * kStreamBlock, 3);
      EXPECT_EQ(c.write(three.data(), (int)three.size()), (int)three.size());
      EXPECT_EQ(cache->GetBlockCount(), 6);
    }
    // Deleting c gave its three blocks back; the next stream takes them.
    EXPECT_EQ(cache->GetFreeCount(), 3);
    CachedBlockStream d(cache, nullptr);
    std::string two = streamPattern(2 * kStreamBlock, 4);
    EXPECT_EQ(d.write(two.data(), (int)two.size()), (int)two.size());
    // Two of the three freed blocks are used again, so the count stays at 6 and one is left free.
    EXPECT_EQ(cache->GetBlockCount(), 6);
    EXPECT_EQ(cache->GetFreeCount(), 1);
    // Asking for three blocks returns two, so nothing that c left in the reused blocks shows.
    EXPECT_EQ(readAt(&d, 0, 3 * kStreamBlock), two);
    EXPECT_EQ(readAt(&a, 0, 10), "aaaa");
  }
  // One block each from a and b, two from d and the one already free make 5: all six but block 0.
  EXPECT_EQ(cache->GetFreeCount(), 5);
}

TEST(CachedBlockStreamTest, SubStreamsAndClonesReadTheirOwnWindows) {
  std::string bytes = streamPattern(4 * kStreamBlock);
  auto s = ownStream(bytes);
  // The window covers 10230 to 10260 and so crosses a block boundary. Its positions are those of
  // the whole stream, not counted from the window's start.
  std::unique_ptr<BaseStream> sub(s->makeSubStream(kStreamBlock - 10, true, 30, nullptr));
  EXPECT_EQ(sub->getStart(), kStreamBlock - 10);
  EXPECT_EQ(sub->getPos(), kStreamBlock - 10);
  EXPECT_EQ(sub->getLength(), 30);
  EXPECT_EQ(readByChars(sub.get()), bytes.substr(kStreamBlock - 10, 30));
  sub->reset();
  std::string block(100, '\0');
  EXPECT_EQ(sub->readBlock(&block[0], 100), 30);
  EXPECT_EQ(block.substr(0, 30), bytes.substr(kStreamBlock - 10, 30));
  sub->setPos(1000000, 0);
  // A position past the window is pulled back to its end, 10230 + 30 = 10260.
  EXPECT_EQ(sub->getPos(), kStreamBlock + 20);
  // Moving the start also moves the position there, to 10235. The length stays 30, so the window
  // slides to end at 10265, as the clone's read shows.
  sub->moveStart(5);
  EXPECT_EQ(sub->getPos(), kStreamBlock - 5);
  EXPECT_EQ(sub->readChar(), (unsigned char)bytes[kStreamBlock - 5]);

  std::unique_ptr<Stream> clone(sub->clone());
  // The clone begins at the window's start, not at the 10236 that sub has reached. Reading it to
  // the end must not move sub, whose next byte is still the one at 10236.
  EXPECT_EQ(clone->getPos(), kStreamBlock - 5);
  EXPECT_EQ(readByChars(clone.get()), bytes.substr(kStreamBlock - 5, 30));
  EXPECT_EQ(sub->readChar(), (unsigned char)bytes[kStreamBlock - 4]);

  // Sub-streams of a stream on a shared cache share its block map.
  SharedCache shared;
  CachedBlockStream owner(shared.cache, nullptr);
  owner.write(bytes.data(), (int)bytes.size());
  // With limited false the length of 0 is not a limit, and the view runs to the end of the data.
  std::unique_ptr<BaseStream> view(owner.makeSubStream(2 * kStreamBlock, false, 0, nullptr));
  EXPECT_EQ(readByChars(view.get()), bytes.substr(2 * kStreamBlock));
}

TEST(CachedBlockStreamTest, RewriteFileRangeCutsTheDataAfterTheUpdate) {
  std::string update = streamPattern(50, 9);
  struct Case {
    int initial;
  } cases[] = {{0}, {1000}, {3 * kStreamBlock}};
  // The three sizes make the update start past the end, replace the middle of one block, or drop
  // whole blocks after it. Each must end at 100 + 50 = 150 bytes.
  for (const Case& c : cases) {
    std::string bytes = streamPattern(c.initial, 2);
    auto s = ownStream(bytes);
    MemStream source(&update[0], 0, 50, nullptr);
    EXPECT_TRUE(s->rewriteFileRange(100, &source));
    EXPECT_EQ(s->getLength(), 150) << c.initial;
    EXPECT_EQ(s->getPos(), 150);
    std::string expected = bytes.substr(0, 100);
    // Pads the empty case: with no initial data, the 100 bytes before the update are zeros.
    expected.resize(100, '\0');
    EXPECT_EQ(readAt(s.get(), 0, 1000), expected + update) << c.initial;
  }
  auto s = ownStream(streamPattern(1000));
  // Without an update the call only cuts the data at the offset.
  EXPECT_TRUE(s->rewriteFileRange(300, nullptr));
  EXPECT_EQ(s->getLength(), 300);
}

TEST(CachedBlockStreamTest, SetErrorSticksUntilChanged) {
  std::string bytes = streamPattern(kStreamBlock + 10);
  auto s = ownStream(bytes);
  s->reset();
  EXPECT_EQ(s->readChar(), (unsigned char)bytes[0]);
  s->seek(kStreamBlock);
  s->setError(10, "HTTP Error(404): Failed to read block");
  EXPECT_EQ(s->getErrorCode(), 10);
  EXPECT_STREQ(s->getErrorMessage(), "HTTP Error(404): Failed to read block");
  EXPECT_FALSE(s->isUsable());
  s->seek(kStreamBlock + 3);
  EXPECT_EQ(s->getPos(), 0);  // seeks go to the start
  EXPECT_EQ(s->readChar(), -1);
  char buffer[10];
  EXPECT_EQ(s->readBlock(buffer, 10), 0);
  EXPECT_EQ(s->write("x", 1), 0);
  EXPECT_EQ(s->writeAt("x", 1, 0), 0);
  // Code 0 clears the error, and the cached bytes can be read again: the error blocked access
  // without discarding them.
  s->setError(0, nullptr);
  EXPECT_STREQ(s->getErrorMessage(), "");
  EXPECT_EQ(readAt(s.get(), 0, 4), bytes.substr(0, 4));
}

// The error text is read on one thread while a download thread may set a new one: the text
// handed out must stay readable after it is replaced.
TEST(CachedBlockStreamTest, ErrorTextOutlivesALaterError) {
  auto s = ownStream(streamPattern(10));
  s->setError(10, "HTTP Error(404): Failed to read block");
  const char* first = s->getErrorMessage();
  // Two more errors and a clear follow, so keeping just the text before the current one would not
  // be enough.
  s->setError(10, "HTTP Error(500): Failed to read block");
  s->setError(0, nullptr);
  s->setError(10, "HTTP Error(503): Failed to read block");
  EXPECT_STREQ(first, "HTTP Error(404): Failed to read block");
  EXPECT_STREQ(s->getErrorMessage(), "HTTP Error(503): Failed to read block");
}

// A two-block memory budget: the rest of the data goes to the enciphered file, which never
// holds a plain block and is gone when the stream (its cache's last holder) is.
TEST(CachedBlockStreamTest, EncipheredSpillHoldsNoPlainBlocks) {
  TestTempDir dir;
  std::string path = dir.file("_tmpstm_cipher");
  std::string bytes = streamPattern(12 * kStreamBlock + 77, 5);
  std::string fileBytes;
  {
    auto s = ownStream(bytes, path.c_str(), 1, 2);
    EXPECT_TRUE(fileExists(path));
    // The copy is taken while the stream is alive, because the file is removed with it.
    fileBytes = readWholeFile(path);
    EXPECT_EQ(readAt(s.get(), 0, (int)bytes.size()), bytes);
    std::unique_ptr<Stream> clone(s->clone());
    EXPECT_EQ(readByChars(clone.get()), bytes);
    EXPECT_TRUE(s->isUsable());
  }
  EXPECT_FALSE(fileExists(path));
  // Without this floor the search below could pass on an almost empty file. Thirteen blocks with
  // room for two in memory leave well over nine on disk.
  ASSERT_GE(fileBytes.size(), (size_t)(9 * kStreamBlock));
  // Each 32-byte piece of the data is looked for at every offset of the file, so a plain block
  // would be found wherever it was stored.
  for (size_t off = 0; off + 32 <= bytes.size(); off += 32) {
    ASSERT_EQ(fileBytes.find(bytes.substr(off, 32)), std::string::npos) << off;
  }
}

TEST(CachedBlockStreamTest, CacheFailureSticksAndTheFileIsRemoved) {
  TestTempDir dir;
  std::string path = dir.file("_tmpstm_fail");
  ErrorLog errors;
  std::string bytes = streamPattern(6 * kStreamBlock, 6);
  {
    auto s = ownStream(bytes, path.c_str(), 1, 2);
    ASSERT_TRUE(fileExists(path));
    // The disk loses the spilled blocks under the cache.
    std::error_code ec;
    // Where the system will not shorten a file that is still open, ec is set and the test is
    // skipped.
    std::filesystem::resize_file(std::filesystem::u8path(path), 0, ec);
    if (ec) GTEST_SKIP() << "the temporary file cannot be cut here";
    EXPECT_EQ(readAt(s.get(), kStreamBlock, 5 * kStreamBlock).size(), 0u);
    EXPECT_EQ(s->getErrorCode(), CFileBlockCache::errShortRead);
    EXPECT_FALSE(s->isUsable());
    // Blocks still in memory are not served either: the error sticks.
    EXPECT_EQ(readAt(s.get(), 5 * kStreamBlock, 10).size(), 0u);
    EXPECT_EQ(s->write("x", 1), 0);
  }
  EXPECT_FALSE(fileExists(path));
  EXPECT_TRUE(errors.contains("File Block Cache Error(-7)"));
}

TEST(CachedBlockStreamTest, UncreatableSpillFileFailsTheWrite) {
  TestTempDir dir;
  // The directory "missing" does not exist, so the file cannot be created.
  std::string path = dir.file("missing/_tmpstm_x");
  ErrorLog errors;
  auto s = ownStream(std::string(), path.c_str(), 0, 2);
  std::string bytes = streamPattern(5 * kStreamBlock);
  int written = s->write(bytes.data(), (int)bytes.size());
  // Five blocks do not fit in two, so the write has to spill and stops short. Only a count below
  // the full size is required, not an exact one.
  EXPECT_LT(written, (int)bytes.size());
  EXPECT_EQ(s->getErrorCode(), CFileBlockCache::errCreateFile);
  EXPECT_FALSE(s->isUsable());
  EXPECT_EQ(s->write("x", 1), 0);
}
