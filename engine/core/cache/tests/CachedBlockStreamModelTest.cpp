/*
 * Random operations run on a CachedBlockStream while the same changes are made to a plain string,
 * so a difference shows at the step that caused it. exercise does the work: it picks an operation,
 * carries it out on both sides, then compares results, length and error code. One test gives each
 * stream a cache of its own, with or without a file behind it; the other lets streams come and go
 * on one shared cache. Fixed seeds make a failing step repeatable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/cache/tests/BlockCacheTestSupport.h"
#include "tests/support/TestTempDir.h"

namespace {
const int kModelBlock = 512;

// The bytes a stream should hold, kept as a plain string.
struct Model {
  std::string bytes;
  void put(int offset, const std::string& data) {
    // A write past the end leaves a gap of zeros: 5 bytes put at offset 20 into 10 bytes give 25,
    // with 10 to 19 zero. The offset must not be negative, since the sum is unsigned.
    if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size(), '\0');
    bytes.replace((size_t)offset, data.size(), data);
  }
};

std::string randomBytes(std::mt19937& rng, int n) {
  std::string s((size_t)n, '\0');
  for (char& c : s) c = (char)(rng() & 0xff);
  return s;
}

// Random writes, positioned writes, length changes, rewrites and reads of one stream,
// checked against the model after every step.
void exercise(CachedBlockStream* s, Model* model, std::mt19937& rng, int steps, const std::string& label) {
  for (int step = 0; step < steps; ++step) {
    int size = (int)model->bytes.size();
    int op = (int)(rng() % 12);
    // Offsets reach up to three blocks past the end, so writes leave gaps and reads start where
    // there is no data.
    int offset = (int)(rng() % (size + 3 * kModelBlock + 1));
    int n = (int)(rng() % (4 * kModelBlock)) + 1;
    std::string where = label + " step " + std::to_string(step) + " op " + std::to_string(op);
    if (op < 3) {
      std::string data = randomBytes(rng, n);
      s->seek(offset);
      ASSERT_EQ(s->write(data.data(), n), n) << where;
      ASSERT_EQ(s->getPos(), offset + n) << where;
      model->put(offset, data);
    } else if (op < 5) {
      std::string data = randomBytes(rng, n);
      // A negative offset makes writeAt append, so the model puts the data at the size taken
      // before the write.
      if (rng() % 4 == 0) offset = -1;
      ASSERT_EQ(s->writeAt(data.data(), n, offset), n) << where;
      model->put(offset < 0 ? size : offset, data);
    } else if (op == 5) {
      int length = (int)(rng() % (size + 2 * kModelBlock + 1));
      s->setLength(length);
      model->bytes.resize((size_t)length, '\0');
    } else if (op == 6) {
      std::string data = randomBytes(rng, n);
      MemStream update(&data[0], 0, n, nullptr);
      ASSERT_TRUE(s->rewriteFileRange(offset, &update)) << where;
      model->put(offset, data);
      // The rewrite also ends the stream after the update: 200 bytes at offset 1000 of 5000 leave
      // 1200.
      model->bytes.resize((size_t)offset + n);
    } else if (op < 10) {
      std::string out((size_t)n, '\0');
      s->setPos(offset, 0);
      int got = s->readBlock(&out[0], n);
      int expected = offset < size ? std::min(n, size - offset) : 0;
      ASSERT_EQ(got, expected) << where;
      // std::string::compare throws when its start lies past the end, hence the min; got is 0 in
      // that case and two empty ranges are compared.
      ASSERT_TRUE(out.compare(0, (size_t)got, model->bytes, (size_t)std::min(offset, size), (size_t)got) == 0)
          << where;
      // readBlock must leave the position just after the bytes it returned. The unsigned cast
      // keeps a 0xff byte apart from the -1 that marks the end.
      int next = s->readChar();
      ASSERT_EQ(next, offset + got < size ? (unsigned char)model->bytes[(size_t)(offset + got)] : -1)
          << where;
    } else {
      std::unique_ptr<BaseStream> sub(s->makeSubStream(offset, true, n, nullptr));
      std::string out;
      for (int c; (c = sub->readChar()) >= 0;) out.push_back((char)c);
      std::string expected = offset < size ? model->bytes.substr((size_t)offset, (size_t)n) : std::string();
      ASSERT_TRUE(out == expected) << where;
    }
    ASSERT_EQ(s->getLength(), (int)model->bytes.size()) << where;
    ASSERT_EQ(s->getErrorCode(), 0) << where;
  }
}
}  // namespace

TEST(CachedBlockStreamModelTest, OwnCacheMatchesTheModel) {
  TestTempDir dir;
  struct Config {
    bool file;
    int cipher;
    int memoryBlocks;
  } configs[] = {{true, 1, 2}, {true, 0, 5}, {false, 0, 400}};
  int n = 0;
  for (const Config& c : configs) {
    std::string path = dir.file("_tmpstm_" + std::to_string(n++));
    // n has already been raised by the path line, so the seeds are 78, 79 and 80.
    std::mt19937 rng(77 + n);
    Model model;
    CachedBlockStream s(0, c.file ? path.c_str() : nullptr, nullptr, c.cipher, c.memoryBlocks, kModelBlock,
                        nullptr);
    exercise(&s, &model, rng, 1500, "config " + std::to_string(n));
    EXPECT_TRUE(s.isUsable());
  }
  EXPECT_EQ(countFiles(dir.path()), 0);
}

// Several streams on one shared cache, made and deleted as they go: recycled cache blocks
// never leak bytes from one stream into another.
TEST(CachedBlockStreamModelTest, SharedCacheStreamsMatchTheirModels) {
  TestTempDir dir;
  std::string path = dir.file("_im_model");
  CFileBlockCache* cache = new CFileBlockCache(path.c_str(), 0, 6, 1, kModelBlock);
  std::mt19937 rng(5);
  std::vector<std::unique_ptr<CachedBlockStream>> streams;
  std::vector<Model> models;
  for (int round = 0; round < 60; ++round) {
    if (streams.size() < 4 || rng() % 3 == 0) {
      streams.emplace_back(new CachedBlockStream(cache, nullptr));
      models.emplace_back();
    }
    size_t i = rng() % streams.size();
    exercise(streams[i].get(), &models[i], rng, 40, "round " + std::to_string(round));
    // At most six streams exist at once, because a sixth forces a deletion in the same round.
    // Erasing the same index from both vectors keeps each stream paired with its model.
    if (streams.size() > 5 || rng() % 5 == 0) {
      size_t gone = rng() % streams.size();
      streams.erase(streams.begin() + (long)gone);
      models.erase(models.begin() + (long)gone);
    }
  }
  // A last full read finds damage done to a stream by work on the others after its own last turn.
  for (size_t i = 0; i < streams.size(); ++i) {
    std::string out(models[i].bytes.size(), '\0');
    streams[i]->setPos(0, 0);
    EXPECT_EQ(streams[i]->readBlock(&out[0], (int)out.size()), (int)out.size());
    EXPECT_TRUE(out == models[i].bytes);
  }
  EXPECT_EQ(cache->GetErrorCode(), 0);
  // The streams must go before the counts are checked and the cache is released. All blocks are
  // then free except block 0, which streams are not given, hence the minus one.
  streams.clear();
  EXPECT_EQ(cache->GetFreeCount(), cache->GetBlockCount() - 1);
  cache->Release();
  EXPECT_FALSE(fileExists(path));
}
