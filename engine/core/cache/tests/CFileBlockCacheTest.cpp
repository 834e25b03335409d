/*
 * Drives CFileBlockCache directly, mostly with blocks of 1 KB and a memory budget of a few blocks,
 * so that nearly each write or read forces an eviction. The tests then check the results from two
 * sides: through the cache's own calls, and by reading the raw temp file slot by slot. Which block
 * sits in which slot follows from the order of the calls, so inserting or moving a read or write
 * in a test shifts the slot numbers that its later checks rely on. The later tests cover error
 * codes, size limits, temp file names and a random comparison against a map.
 */
#include "engine/core/cache/CFileBlockCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/tests/BlockCacheTestSupport.h"
#include "tests/support/TestTempDir.h"

namespace {
const int kBlock = 1024;

// A cache for one test, released at the end of the test.
struct CacheHolder {
  // The destructor releases this pointer, so a holder must not be copied: two copies would release
  // the same cache twice.
  CFileBlockCache* cache;
  // An empty path is passed on as null, which gives a cache without a temp file. The argument
  // order differs from the cache's own constructor, where the total size in bytes comes second.
  CacheHolder(const std::string& path, int memoryBlocks, int cipher, int blockSize = kBlock, int total = 0)
      : cache(new CFileBlockCache(path.empty() ? nullptr : path.c_str(), total, memoryBlocks, cipher,
                                  blockSize)) {}
  ~CacheHolder() {
    if (cache) cache->Release();
  }
  CFileBlockCache* operator->() { return cache; }
};

// Cuts slot number `slot` out of the raw file, counting from 0. If the file ends before the slot
// does, the answer is an empty string, so a comparison with a full block fails instead of matching
// a partial one.
std::string fileSlotBytes(const std::string& file, int slot, int blockSize = kBlock) {
  std::string all = readWholeFile(file);
  if ((size_t)(slot + 1) * blockSize > all.size()) return std::string();
  return all.substr((size_t)slot * blockSize, (size_t)blockSize);
}

std::string asString(const std::vector<char>& v) { return std::string(v.begin(), v.end()); }
}  // namespace

// A group takes at most the blocks that fit into 1 MB: 1048576 / 10240 gives 102, and 1048576 /
// 32768 gives 32. A smaller request makes the group smaller, as with 100 or 5 blocks. The group
// count is rounded up, so 2048 blocks in groups of 102 need 21 groups. Zero memory blocks still
// give one full group, and block size 0 gives the same group as 10240.
TEST(CFileBlockCacheTest, GroupsFollowBlockSizeAndMemoryCount) {
  struct Case {
    int memoryBlocks;
    int blockSize;
    int groupSize;
    int groupCount;
  } cases[] = {
      {100, 10240, 100, 1}, {204, 10240, 102, 2}, {2048, 10240, 102, 21}, {0, 10240, 102, 1},
      {320, 32768, 32, 10}, {5, 1024, 5, 1},      {0, 0, 102, 1},
  };
  for (const Case& c : cases) {
    CacheHolder cache("", c.memoryBlocks, 0, c.blockSize, 25000);
    EXPECT_EQ(cache->GetGroupSize(), c.groupSize) << c.memoryBlocks << " x " << c.blockSize;
    EXPECT_EQ(cache->GetGroupCount(), c.groupCount) << c.memoryBlocks << " x " << c.blockSize;
    EXPECT_EQ(cache->GetErrorCode(), 0);
  }
  // 25000 bytes fill two blocks of 10240 and leave 4520 bytes, which take a third block.
  CacheHolder cache("", 100, 0, 10240, 25000);
  EXPECT_EQ(cache->GetBlockCount(), 3);
  EXPECT_EQ(cache->GetBlockSize(), 10240);
}

TEST(CFileBlockCacheTest, SpillsLeastRecentlyUsedAndReadsBackClean) {
  TestTempDir dir;
  std::string path = dir.file("_tmp_spill");
  // Two blocks in memory: the third write is the first that has to evict something.
  CacheHolder cache(path, 2, 0);
  std::vector<char> b1 = patternBlock(kBlock, 1), b2 = patternBlock(kBlock, 2), b3 = patternBlock(kBlock, 3);
  // The last argument is false for a number that is stored for the first time and true when
  // existing content is replaced.
  ASSERT_EQ(cache->WriteBlock(1, b1.data(), false), 1);
  ASSERT_EQ(cache->WriteBlock(2, b2.data(), false), 1);
  // The temp file is created by the first spill, not by the constructor or by writes that fit in
  // memory.
  EXPECT_FALSE(cache->HasTempFile());
  ASSERT_EQ(cache->WriteBlock(3, b3.data(), false), 1);
  // Block 1 went to file slot 0.
  EXPECT_EQ(cache->GetFileSlotCount(), 1);
  EXPECT_TRUE(fileSlotBytes(path, 0) == asString(b1));

  std::vector<char> out(kBlock);
  // Memory holds blocks 2 and 3 here. Block 2 is the older one and has no file copy yet, so it
  // must be written out before block 1 can take its place.
  ASSERT_EQ(cache->ReadBlock(1, out.data()), 1);
  EXPECT_TRUE(out == (b1));
  // Reading block 1 back evicted block 2 to slot 1.
  EXPECT_EQ(cache->GetFileSlotCount(), 2);
  EXPECT_TRUE(fileSlotBytes(path, 1) == asString(b2));

  // Block 1 is clean: evicting it again writes nothing new.
  std::string before = readWholeFile(path);
  std::vector<char> b4 = patternBlock(kBlock, 4);
  ASSERT_EQ(cache->WriteBlock(4, b4.data(), false), 1);  // evicts block 3 (never in the file)
  ASSERT_EQ(cache->WriteBlock(5, b4.data(), false), 1);  // evicts block 1
  // The slots belong to blocks 1, 2 and 3. Evicting block 1 a second time added none, because its
  // slot 0 still held the same bytes.
  EXPECT_EQ(cache->GetFileSlotCount(), 3);
  std::string after = readWholeFile(path);
  EXPECT_TRUE(after.substr(0, 2 * kBlock) == before.substr(0, 2 * kBlock));
  // Memory now holds blocks 4 and 5, so these reads come from the file and push out other blocks
  // on the way. A mix-up between slot and block number would show up as wrong bytes.
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(cache->ReadBlock(i, out.data()), 1);
    EXPECT_TRUE(out == (patternBlock(kBlock, i))) << "block " << i;
  }
  EXPECT_EQ(cache->GetErrorCode(), 0);
}

TEST(CFileBlockCacheTest, BlockZeroStaysOutOfTheFile) {
  TestTempDir dir;
  std::string path = dir.file("_tmp_zero");
  // With a single memory block, each access to another number evicts the current one.
  CacheHolder cache(path, 1, 0);
  std::vector<char> b0 = patternBlock(kBlock, 10), b1 = patternBlock(kBlock, 11);
  ASSERT_EQ(cache->WriteBlock(0, b0.data(), false), 1);
  ASSERT_EQ(cache->WriteBlock(1, b1.data(), false), 1);  // evicts block 0
  // Block 0 has lost its place in memory, yet it still counts as stored and no file was made for
  // it.
  EXPECT_TRUE(cache->HasBlock(0));
  EXPECT_FALSE(cache->HasTempFile());
  EXPECT_FALSE(fileExists(path));
  std::vector<char> out(kBlock);
  ASSERT_EQ(cache->ReadBlock(0, out.data()), 1);  // evicts block 1, which does go to the file
  EXPECT_TRUE(out == (b0));
  EXPECT_TRUE(cache->HasTempFile());
  // Slots are handed out in the order of spilling, not by block number: block 1 gets slot 0, and
  // block 0 has taken none.
  EXPECT_EQ(cache->GetFileSlotCount(), 1);
  EXPECT_TRUE(fileSlotBytes(path, 0) == asString(b1));
}

// Without a file an eviction loses the data for good, so a user of such a cache must check
// HasBlock and be able to supply the block again. The least recently used block goes first, here
// block 1.
TEST(CFileBlockCacheTest, WithoutTempPathEvictedBlocksAreDropped) {
  CacheHolder cache("", 2, 0);
  std::vector<char> b = patternBlock(kBlock, 1);
  ASSERT_EQ(cache->WriteBlock(1, b.data(), false), 1);
  ASSERT_EQ(cache->WriteBlock(2, b.data(), false), 1);
  ASSERT_EQ(cache->WriteBlock(3, b.data(), false), 1);
  EXPECT_FALSE(cache->HasBlock(1));
  EXPECT_TRUE(cache->HasBlock(2));
  EXPECT_TRUE(cache->HasBlock(3));
  EXPECT_EQ(cache->GetMemUsed(), 2);
  EXPECT_FALSE(cache->HasTempFile());
}

TEST(CFileBlockCacheTest, RewrittenBlockGoesBackToItsOwnSlot) {
  TestTempDir dir;
  std::string path = dir.file("_tmp_rewrite");
  CacheHolder cache(path, 1, 0);
  std::vector<char> first = patternBlock(kBlock, 1), second = patternBlock(kBlock, 2),
                    other = patternBlock(kBlock, 3);
  std::vector<char> out(kBlock);
  ASSERT_EQ(cache->WriteBlock(1, first.data(), false), 1);
  ASSERT_EQ(cache->WriteBlock(2, other.data(), false), 1);  // block 1 -> slot 0
  ASSERT_EQ(cache->ReadBlock(1, out.data()), 1);            // block 2 -> slot 1, block 1 clean
  // Block 1 is in memory and clean at this point. Passing true makes the memory copy the valid
  // one, so the next eviction has to write it out although the block already owns a slot.
  ASSERT_EQ(cache->WriteBlock(1, second.data(), true), 1);  // the file copy becomes stale
  ASSERT_EQ(cache->ReadBlock(2, out.data()), 1);            // block 1 written again, to slot 0
  // Still one slot for block 1 and one for block 2. If each rewrite took a new slot, the file
  // would grow with the number of writes rather than the number of blocks.
  EXPECT_EQ(cache->GetFileSlotCount(), 2);
  EXPECT_TRUE(fileSlotBytes(path, 0) == asString(second));
  // Block 1 was evicted by the read before, so this one fetches it from slot 0 and would return
  // the old bytes if the slot had not been updated.
  ASSERT_EQ(cache->ReadBlock(1, out.data()), 1);
  EXPECT_TRUE(out == (second));
}

TEST(CFileBlockCacheTest, FreedNumbersAndFileSlotsAreReused) {
  TestTempDir dir;
  std::string path = dir.file("_tmp_free");
  CacheHolder cache(path, 1, 0);
  std::vector<char> out(kBlock);
  for (int i = 1; i <= 3; ++i) {
    // New numbers start at 1, so block 0 is not handed out here.
    int n = cache->TakeBlockNumber();
    EXPECT_EQ(n, i);
    ASSERT_EQ(cache->WriteBlock(n, patternBlock(kBlock, i).data(), false), 1);
  }
  EXPECT_EQ(cache->GetFileSlotCount(), 2);  // blocks 1 and 2 spilled
  // FreeBlock answers with the freed number, or -1 if the number is not in use. Block 3 freed
  // twice and block 7, which was not handed out, both give -1 and leave the free count at 2.
  EXPECT_EQ(cache->FreeBlock(1), 1);
  EXPECT_EQ(cache->FreeBlock(3), 3);  // in memory: its slot becomes free
  EXPECT_EQ(cache->FreeBlock(3), -1);
  EXPECT_EQ(cache->FreeBlock(7), -1);
  EXPECT_EQ(cache->GetFreeCount(), 2);
  // The one memory block held block 3, so freeing it empties memory. Block 1 was in the file and
  // took no memory.
  EXPECT_EQ(cache->GetMemUsed(), 0);
  EXPECT_FALSE(cache->HasBlock(1));

  // Most recently freed first; a recycled number counts as stored again.
  EXPECT_EQ(cache->TakeBlockNumber(), 3);
  EXPECT_TRUE(cache->HasBlock(3));
  int n = cache->TakeBlockNumber();
  EXPECT_EQ(n, 1);
  EXPECT_EQ(cache->GetFreeCount(), 0);
  // The free list is empty again, so numbering goes on after the highest number used so far.
  EXPECT_EQ(cache->TakeBlockNumber(), 4);
  std::vector<char> fresh = patternBlock(kBlock, 9);
  // A recycled number is written with true, since taking it already marked it as stored.
  ASSERT_EQ(cache->WriteBlock(1, fresh.data(), true), 1);
  ASSERT_EQ(cache->WriteBlock(3, fresh.data(), true), 1);  // evicts block 1 into its old slot 0
  EXPECT_EQ(cache->GetFileSlotCount(), 2);
  EXPECT_TRUE(fileSlotBytes(path, 0) == asString(fresh));
  // Block 2 sat in slot 1 throughout; the frees and the reuse of slot 0 must not have touched it.
  ASSERT_EQ(cache->ReadBlock(2, out.data()), 1);
  EXPECT_TRUE(out == (patternBlock(kBlock, 2)));
}

TEST(CFileBlockCacheTest, EncipheredFileHoldsNoPlainBytesAndKeysDiffer) {
  TestTempDir dir;
  std::string pathA = dir.file("_tmp_a"), pathB = dir.file("_tmp_b");
  const int blocks = 12;
  std::string plainA, plainB;
  {
    // Both caches get the same data, so a difference between their files can come only from the
    // cipher. The inner scope ends before the checks for leftover files, while the file contents
    // are copied out before the caches are released.
    CacheHolder a(pathA, 2, 1), b(pathB, 2, 1);
    std::vector<char> zeros(kBlock, 0);
    for (int i = 1; i <= blocks; ++i) {
      // Every other block is all zeros: the file must not give away a keystream either.
      const std::vector<char> block = i % 2 ? patternBlock(kBlock, i) : zeros;
      ASSERT_EQ(a->WriteBlock(i, block.data(), false), 1);
      ASSERT_EQ(b->WriteBlock(i, block.data(), false), 1);
    }
    // The path is asked from the cache, since it may have chosen another name than the one it was
    // given.
    plainA = readWholeFile(a->GetTempPath()->data);
    plainB = readWholeFile(b->GetTempPath()->data);
    // Of 12 blocks the last 2 stay in memory. The other 10 fill slots 0 to 9 in order, so slot k
    // holds block k + 1.
    ASSERT_EQ(plainA.size(), (size_t)(blocks - 2) * kBlock);
    for (int i = 1; i <= blocks; ++i) {
      std::vector<char> out(kBlock);
      ASSERT_EQ(a->ReadBlock(i, out.data()), 1);
      EXPECT_TRUE(out == (i % 2 ? patternBlock(kBlock, i) : zeros)) << i;
    }
  }
  // No 16 bytes of any plaintext block anywhere, and no run of zeros.
  for (int i = 1; i <= blocks; i += 2) {
    std::string block = asString(patternBlock(kBlock, i));
    // Each block is cut into 64 pieces of 16 bytes, and each piece is searched for at every offset
    // of the file, not just at its own place.
    for (int off = 0; off + 16 <= kBlock; off += 16) {
      EXPECT_EQ(plainA.find(block.substr((size_t)off, 16)), std::string::npos);
    }
  }
  EXPECT_EQ(plainA.find(std::string(16, '\0')), std::string::npos);
  // One slot's keystream differs from the next, and from the other cache's.
  EXPECT_NE(plainA.substr(kBlock, kBlock), plainA.substr(3 * kBlock, kBlock));
  EXPECT_NE(plainA, plainB);
  EXPECT_FALSE(fileExists(pathA));
  EXPECT_FALSE(fileExists(pathB));
}

// A slot written twice must not reuse its keystream: two snapshots of the file would
// otherwise give the XOR of the old and the new block, and a block of known bytes the other.
TEST(CFileBlockCacheTest, RewritingASlotTakesAFreshKeystream) {
  TestTempDir dir;
  std::string path = dir.file("_tmp_nonce");
  CacheHolder cache(path, 1, 1);
  // The first content is all zeros, so the first snapshot of slot 0 is the keystream itself. If
  // the rewrite used it again, the XOR of both snapshots would be exactly the second content.
  std::vector<char> first(kBlock, 0), second = patternBlock(kBlock, 2), other = patternBlock(kBlock, 3);
  std::vector<char> out(kBlock);
  ASSERT_EQ(cache->WriteBlock(1, first.data(), false), 1);
  ASSERT_EQ(cache->WriteBlock(2, other.data(), false), 1);  // block 1 -> slot 0
  std::string before = fileSlotBytes(path, 0);
  ASSERT_EQ(cache->ReadBlock(1, out.data()), 1);  // block 2 -> slot 1
  ASSERT_EQ(cache->WriteBlock(1, second.data(), true), 1);
  ASSERT_EQ(cache->ReadBlock(2, out.data()), 1);  // block 1 again to slot 0
  std::string after = fileSlotBytes(path, 0);
  // A missing slot comes back as an empty string, and the loop below indexes a full block in both
  // snapshots, so the sizes must stop the test here.
  ASSERT_EQ(before.size(), (size_t)kBlock);
  ASSERT_EQ(after.size(), (size_t)kBlock);
  std::string xorOfSnapshots(kBlock, '\0');
  for (int i = 0; i < kBlock; ++i) xorOfSnapshots[(size_t)i] = (char)(before[(size_t)i] ^ after[(size_t)i]);
  EXPECT_NE(xorOfSnapshots, asString(second));  // first is all zeros
  // Block 1 has to come from the file, which proves that the cache deciphers with the keystream of
  // the last write and not with that of the first.
  ASSERT_EQ(cache->ReadBlock(1, out.data()), 1);
  EXPECT_TRUE(out == second);
}

TEST(CFileBlockCacheTest, PlainFileHoldsTheBlocksAsTheyAre) {
  TestTempDir dir;
  std::string path = dir.file("_tmp_plain");
  CacheHolder cache(path, 1, 0);
  std::vector<char> b1 = patternBlock(kBlock, 1);
  ASSERT_EQ(cache->WriteBlock(1, b1.data(), false), 1);
  ASSERT_EQ(cache->WriteBlock(2, b1.data(), false), 1);
  // The whole file is compared, not one slot: after one spill it is exactly 1024 bytes long, with
  // no header or padding.
  EXPECT_TRUE(readWholeFile(path) == asString(b1));
}

TEST(CFileBlockCacheTest, TempFileIsDeletedAfterAnErrorToo) {
  TestTempDir dir;
  std::string path = dir.file("_tmp_error");
  ErrorLog errors;
  {
    // The inner scope releases the cache before the directory is counted. The ErrorLog outside it
    // stays alive for the message checks at the end.
    CacheHolder cache(path, 1, 1);
    std::vector<char> b = patternBlock(kBlock, 1), out(kBlock);
    ASSERT_EQ(cache->WriteBlock(1, b.data(), false), 1);
    ASSERT_EQ(cache->WriteBlock(2, b.data(), false), 1);
    EXPECT_TRUE(fileExists(path));
    // Block 5 was never stored: there is no file copy to read.
    EXPECT_EQ(cache->ReadBlock(5, out.data()), 0);
    EXPECT_EQ(cache->GetErrorCode(), CFileBlockCache::errBlockRange);
    // With six entries, numbers 0 to 5 are in range. The same read now gets past the range check
    // and fails later, because the entry has no data behind it. The newer error code replaces the
    // older one.
    cache->GrowBlockTable(6);
    EXPECT_EQ(cache->ReadBlock(5, out.data()), 0);
    EXPECT_EQ(cache->GetErrorCode(), CFileBlockCache::errNoFileCopy);
    // The error stays although later operations succeed.
    ASSERT_EQ(cache->ReadBlock(1, out.data()), 1);
    EXPECT_TRUE(out == (b));
    EXPECT_EQ(cache->GetErrorCode(), CFileBlockCache::errNoFileCopy);
  }
  EXPECT_FALSE(fileExists(path));
  EXPECT_EQ(countFiles(dir.path()), 0);
  // The error code keeps just the latest failure, but both were reported when they happened.
  EXPECT_TRUE(errors.contains("File Block Cache Error(-1)"));
  EXPECT_TRUE(errors.contains("File Block Cache Error(-2)"));
}

TEST(CFileBlockCacheTest, TakenTempNameIsNeitherOpenedNorRemoved) {
  TestTempDir dir;
  std::string path = dir.file("_tmp_taken");
  {
    // The foreign file must exist before the first spill, because that is when the cache creates
    // its own file.
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs("someone else's file", f);
    fclose(f);
  }
  {
    CacheHolder cache(path, 1, 0);
    std::vector<char> b = patternBlock(kBlock, 1);
    ASSERT_EQ(cache->WriteBlock(1, b.data(), false), 1);
    ASSERT_EQ(cache->WriteBlock(2, b.data(), false), 1);
    EXPECT_EQ(cache->GetErrorCode(), 0);
    // Read after the spill, when the final name is settled. The next two checks show that it
    // differs from the requested path but begins with it.
    std::string used = cache->GetTempPath()->data;
    EXPECT_NE(used, path);
    EXPECT_EQ(used.compare(0, path.size(), path), 0);
    EXPECT_TRUE(readWholeFile(used) == asString(b));
  }
  // Releasing the cache removed its own file and left the foreign one, which is the single file
  // still counted.
  EXPECT_EQ(readWholeFile(path), "someone else's file");
  EXPECT_EQ(countFiles(dir.path()), 1);
}

TEST(CFileBlockCacheTest, UncreatableTempFileIsAnError) {
  TestTempDir dir;
  ErrorLog errors;
  // The folder "missing" does not exist, so the file cannot be created in it.
  CacheHolder cache(dir.file("missing/_tmp_x"), 1, 0);
  std::vector<char> b = patternBlock(kBlock, 1);
  ASSERT_EQ(cache->WriteBlock(1, b.data(), false), 1);
  // Storing block 2 needs the place of block 1, which cannot be spilled. The write is refused with
  // 0 instead of dropping block 1.
  EXPECT_EQ(cache->WriteBlock(2, b.data(), false), 0);
  EXPECT_EQ(cache->GetErrorCode(), CFileBlockCache::errCreateFile);
  // The block that could not be spilled is still there.
  std::vector<char> out(kBlock);
  EXPECT_EQ(cache->ReadBlock(1, out.data()), 1);
  EXPECT_TRUE(out == (b));
  EXPECT_TRUE(errors.contains("File Block Cache Error(-3)"));
}

TEST(CFileBlockCacheTest, MemoryGrowsInGroupSteps) {
  CacheHolder cache("", 3, 0);
  EXPECT_EQ(cache->GetGroupSize(), 3);
  // The call answers with the resulting count. A smaller request leaves memory as it is; 7 is
  // rounded up to three groups of 3, which makes 9.
  EXPECT_EQ(cache->SetMemoryBlockCount(2), 3);
  EXPECT_EQ(cache->SetMemoryBlockCount(7), 9);
  EXPECT_EQ(cache->GetGroupCount(), 3);
  // This cache has no temp file, so an eviction would lose a block. Finding all nine afterwards
  // proves that the added groups are really used.
  for (int i = 1; i <= 9; ++i) ASSERT_EQ(cache->WriteBlock(i, patternBlock(kBlock, i).data(), false), 1);
  for (int i = 1; i <= 9; ++i) EXPECT_TRUE(cache->HasBlock(i)) << i;
  EXPECT_EQ(cache->GetMemUsed(), 9);
}

TEST(CFileBlockCacheTest, SizesBeyondTheBoundsAreRefused) {
  ErrorLog errors;
  // Two thousand million one-byte blocks would need 16 GB of tables.
  CacheHolder huge("", 10, 0, 1, 0x7fffffff);
  // A constructor has no return value, so a refused size shows in the error code. The object stays
  // usable in that its calls fail with 0 or false.
  EXPECT_EQ(huge->GetErrorCode(), CFileBlockCache::errTableMemory);
  std::vector<char> b(16);
  EXPECT_EQ(huge->WriteBlock(1, b.data(), false), 0);
  EXPECT_FALSE(huge->HasBlock(0));

  CacheHolder bigBlocks("", 10, 0, CFileBlockCache::maxBlockSize + 1);
  EXPECT_EQ(bigBlocks->GetErrorCode(), CFileBlockCache::errTableMemory);

  CacheHolder ok("", 10, 0, kBlock);
  std::vector<char> block(kBlock);
  // Writing to a number beyond the table makes the table grow, and the growth is bounded. The
  // largest int is tried first, since adding 1 to it would overflow.
  EXPECT_EQ(ok->WriteBlock(0x7fffffff, block.data(), false), 0);
  EXPECT_EQ(ok->WriteBlock(CFileBlockCache::maxTableEntries, block.data(), false), 0);
  EXPECT_EQ(ok->GetErrorCode(), CFileBlockCache::errTableMemory);
}

// Random writes, rewrites, reads and frees against a plain model, in caches with and without
// a file and a cipher.
TEST(CFileBlockCacheTest, RandomOperationsMatchAModel) {
  TestTempDir dir;
  struct Config {
    bool file;
    int cipher;
    int memoryBlocks;
  } configs[] = {{true, 0, 3}, {true, 1, 3}, {true, 1, 1}, {true, 0, 17}};
  int n = 0;
  for (const Config& c : configs) {
    // The counter gives each cache its own file name. It is raised here, before the seed below is
    // computed, so each configuration also runs its own repeatable sequence.
    std::string path = c.file ? dir.file("_tmp_model" + std::to_string(n++)) : std::string();
    CacheHolder cache(path, c.memoryBlocks, c.cipher, 256);
    std::map<int, std::vector<char>> model;
    std::mt19937 rng(1234 + n);
    std::vector<char> out(256);
    for (int step = 0; step < 4000; ++step) {
      // Of ten values, 0 to 3 write, 4 to 7 read and 8 frees; 9, and 8 for block 0, check that
      // each block in the model is still present. Forty numbers exceed even the largest budget of
      // 17 blocks, which keeps evictions going.
      int op = (int)(rng() % 10);
      int i = (int)(rng() % 40);
      if (op < 4) {
        std::vector<char> b = patternBlock(256, step);
        ASSERT_EQ(cache->WriteBlock(i, b.data(), model.count(i) != 0), 1);
        model[i] = b;
      } else if (op < 8) {
        // Reading a number that was not stored would set an error that stays, and the check after
        // the loop demands 0.
        if (!model.count(i)) continue;
        ASSERT_EQ(cache->ReadBlock(i, out.data()), 1) << "step " << step;
        ASSERT_TRUE(out == (model[i])) << "step " << step << " block " << i;
      } else if (op < 9 && i > 0) {
        EXPECT_EQ(cache->FreeBlock(i), model.count(i) ? i : -1);
        model.erase(i);
        // Reuse the number at once, as a shared stream would.
        int taken = cache->TakeBlockNumber();
        std::vector<char> b = patternBlock(256, -step);
        ASSERT_EQ(cache->WriteBlock(taken, b.data(), true), 1);
        model[taken] = b;
      } else {
        for (const auto& entry : model) EXPECT_TRUE(cache->HasBlock(entry.first));
      }
    }
    EXPECT_EQ(cache->GetErrorCode(), 0);
    EXPECT_LE(cache->GetMemUsed(), c.memoryBlocks);
  }
  EXPECT_EQ(countFiles(dir.path()), 0);
}

TEST(CFileBlockCacheTest, TempNamesFallBackToTheSystemFolder) {
  int owner = 0;
  ByteString* inDir = CFileBlockCache::MakeTempName("/some/dir", "_im_", &owner);
  // rfind with start 0 finds a match only at the beginning, so this tests a prefix. The caller
  // owns the returned string and deletes it.
  EXPECT_EQ(std::string(inDir->data).rfind("/some/dir/_im_", 0), 0u);
  delete inDir;
  // A null folder and an empty one must both lead to the fallback.
  for (const char* empty : {(const char*)nullptr, ""}) {
    ByteString* name = CFileBlockCache::MakeTempName(empty, "_objstm_", &owner);
    std::string text = name->data;
    delete name;
    EXPECT_NE(text.rfind("/_objstm_", 0), 0u) << text;  // never at the root
    EXPECT_NE(text.find("/_objstm_"), std::string::npos) << text;
  }
}

// A read of a block's tail: from memory only the tail is copied (to its own offset), from the
// file the whole block comes; out-of-range starts read the whole block.
TEST(CFileBlockCacheTest, ReadBlockFromCopiesTheTailOfAMemoryBlock) {
  TestTempDir dir;
  CacheHolder cache(dir.file("_tmp_tail"), 1, 0);
  std::vector<char> b1 = patternBlock(kBlock, 21), b2 = patternBlock(kBlock, 22);
  ASSERT_EQ(cache->WriteBlock(1, b1.data(), false), 1);
  struct Case {
    int from;
    int untouched;  // bytes before the copy left as they were
  } cases[] = {{0, 0}, {1, 1}, {300, 300}, {kBlock - 1, kBlock - 1}, {-5, 0}, {kBlock, 0}, {kBlock + 9, 0}};
  for (const Case& c : cases) {
    // The '#' filling shows which bytes the call wrote. For start 300 the 724 bytes from 300 to
    // 1023 are copied to the same offsets and the first 300 stay '#'. Starts of -5 and 1024 lie
    // outside the block, so nothing stays untouched.
    std::vector<char> out(kBlock, '#');
    ASSERT_EQ(cache->ReadBlockFrom(1, c.from, out.data()), 1) << c.from;
    EXPECT_EQ(std::string(out.begin(), out.begin() + c.untouched), std::string((size_t)c.untouched, '#'))
        << c.from;
    EXPECT_TRUE(std::equal(out.begin() + c.untouched, out.end(), b1.begin() + c.untouched)) << c.from;
  }
  // Block 1 goes to the file; read from there it comes whole (and back into memory).
  ASSERT_EQ(cache->WriteBlock(2, b2.data(), false), 1);
  std::vector<char> out(kBlock, '#');
  // Although only the tail from 500 is asked for, the bytes before it are overwritten too. A
  // caller's buffer must therefore have room for a whole block and hold nothing it needs in front
  // of the start.
  ASSERT_EQ(cache->ReadBlockFrom(1, 500, out.data()), 1);
  EXPECT_TRUE(out == b1);
  EXPECT_EQ(cache->GetErrorCode(), 0);
}
