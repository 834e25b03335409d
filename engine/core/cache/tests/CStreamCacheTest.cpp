/*
 * Checks the holder that gives object streams a common block cache: its limits, when its data
 * spills to disk, whether the spilled bytes are readable, and that the file disappears with it.
 * The tests push about 2.4 MB of generated text through a CachedBlockStream on the holder's cache,
 * more than the 204 blocks kept in memory, and then search the raw file for that text. Streams use
 * the holder's cache, so they have to be destroyed before the holder, which is why they live in
 * inner scopes.
 */
#include "engine/core/cache/CStreamCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/cache/tests/BlockCacheTestSupport.h"
#include "tests/support/TestTempDir.h"

namespace {
// Object-stream data as an object stream keeps it: written in pieces of 10240 bytes into a
// stream on the holder's block cache.
std::unique_ptr<CachedBlockStream> storeObjectStream(CStreamCache* holder, const std::string& data) {
  std::unique_ptr<CachedBlockStream> s(new CachedBlockStream(holder->blockCache, nullptr));
  for (size_t off = 0; off < data.size(); off += 10240) {
    int n = (int)std::min<size_t>(10240, data.size() - off);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(s->write(data.data() + off, n), n);
  }
  return s;
}

// Gives the last name the iteration meets, so the answer is meaningful only when the directory
// holds exactly one file. An empty directory gives an empty string.
std::string onlyFile(const std::string& dir) {
  std::string name;
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::u8path(dir))) {
    name = f.path().filename().string();
  }
  return name;
}

// Each line carries its own index, so a search can aim at one particular object and misplaced
// blocks change the text.
std::string objectText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "<< /Type /Example /Index " + std::to_string(i) + " /Data (object bytes) >>\n";
  return text;
}
}  // namespace

TEST(CStreamCacheTest, HoldsTheLimitsAndABlockCache) {
  TestTempDir dir;
  int table;
  std::unique_ptr<CStreamCache> holder(CStreamCache::Create(dir.path().c_str(), false, &table));
  EXPECT_EQ(holder->maxStreams, 40);
  EXPECT_EQ(holder->maxBytes, -1);
  ASSERT_TRUE(holder->blockCache);
  EXPECT_EQ(holder->blockCache->GetBlockSize(), 10240);
  // 204 blocks of 10240 bytes are just under 2 MB, two groups of 102.
  EXPECT_EQ(holder->blockCache->GetMemoryBlockCount(), 204);
  EXPECT_EQ(holder->blockCache->GetErrorCode(), 0);

  // A holder without a block cache still carries the limits, so code using one has to check
  // blockCache first.
  std::unique_ptr<CStreamCache> none(CStreamCache::Create(nullptr));
  EXPECT_EQ(none->blockCache, nullptr);
  EXPECT_EQ(none->maxStreams, 40);
}

// Beyond 204 blocks in use the data spills: in plain bytes for a plain document, enciphered
// for an encrypted one; the "_objstm_" file goes with the holder.
TEST(CStreamCacheTest, SpillsPlainOrEncipheredAndRemovesTheFile) {
  std::string data = objectText(45000);
  // Guards the premise of the test: 45000 lines make 2463890 bytes, or 241 blocks. If the text
  // were shortened below the budget, nothing would spill.
  ASSERT_GT(data.size(), (size_t)210 * 10240);
  for (int encrypted = 0; encrypted < 2; ++encrypted) {
    TestTempDir dir;
    int table;
    CStreamCache* holder = CStreamCache::Create(dir.path().c_str(), encrypted != 0, &table);
    {
      // About 500 bytes stay in memory, so no file may appear yet.
      auto small = storeObjectStream(holder, objectText(10));
      EXPECT_EQ(countFiles(dir.path()), 0);
      auto big = storeObjectStream(holder, data);
      ASSERT_EQ(countFiles(dir.path()), 1);
      std::string name = onlyFile(dir.path());
      EXPECT_EQ(name.rfind("_objstm_", 0), 0u) << name;
      std::string file = readWholeFile(dir.file(name));
      bool plain = file.find("/Type /Example /Index 123 /Data") != std::string::npos;
      EXPECT_EQ(plain, encrypted == 0);

      std::string back(data.size(), '\0');
      // The read back joins blocks from the file with blocks still in memory.
      big->setPos(0, 0);
      EXPECT_EQ(big->readBlock(&back[0], (int)back.size()), (int)data.size());
      EXPECT_TRUE(back == data);
    }
    delete holder;
    EXPECT_EQ(countFiles(dir.path()), 0);
  }
}

TEST(CStreamCacheTest, CipherCanBeTurnedOnUntilSomethingSpilled) {
  TestTempDir dir;
  int table;
  std::unique_ptr<CStreamCache> holder(CStreamCache::Create(dir.path().c_str(), false, &table));
  EXPECT_TRUE(holder->enableCipher());
  {
    auto big = storeObjectStream(holder.get(), objectText(45000));
    std::string file = readWholeFile(dir.file(onlyFile(dir.path())));
    EXPECT_EQ(file.find("/Type /Example"), std::string::npos);
  }
  // The address just past the int serves as a second, distinct owner while the first holder is
  // still alive. It may be passed around but not dereferenced.
  std::unique_ptr<CStreamCache> late(CStreamCache::Create(dir.path().c_str(), false, &table + 1));
  auto big = storeObjectStream(late.get(), objectText(45000));
  // Plain blocks are already in the file, so turning the cipher on is refused.
  EXPECT_FALSE(late->enableCipher());
  big.reset();
}

// The table's holder: named in the table's cache directory, enciphered for an encrypted table.
TEST(CStreamCacheTest, TableHolderUsesTheTablesDirectoryAndEncryption) {
  TestTempDir dir;
  static char pdf[] = "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << /Root 1 0 R /Size 2 >>\n%%EOF\n";
  // The terminating zero of the array is not part of the document.
  MemStream stream(pdf, 0, (int)sizeof pdf - 1, nullptr);
  ErrorLog quiet;
  for (int encrypted = 0; encrypted < 2; ++encrypted) {
    CrossRefTable table(&stream, false, dir.path().c_str());
    // Must be set before the holder is created from the table, since that is when the choice of
    // cipher is made.
    table.encrypted = encrypted != 0;
    std::unique_ptr<CStreamCache> holder(CStreamCache::Create(&table));
    ASSERT_TRUE(holder->blockCache);
    EXPECT_EQ(std::string(holder->blockCache->GetTempPath()->data).rfind(dir.path() + "/_objstm_", 0), 0u);
    {
      auto big = storeObjectStream(holder.get(), objectText(45000));
      std::string file = readWholeFile(dir.file(onlyFile(dir.path())));
      EXPECT_EQ(file.find("/Type /Example") != std::string::npos, encrypted == 0);
    }
    // The holder goes first, so that its file is gone before the directory is counted.
    holder.reset();
    EXPECT_EQ(countFiles(dir.path()), 0);
  }
}
