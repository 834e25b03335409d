// Real documents read the way a remote document is read: through a block-cached stream of
// 32768-byte blocks whose fetch callback serves byte ranges of the local file and logs them.
// Every byte must match the plain file stream, and the log must keep the fetch rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/stream/FileStream.h"
#include "engine/core/cache/tests/BlockCacheTestSupport.h"
#include "engine/core/cache/tests/FakeRemote.h"
#include "tests/support/TestTempDir.h"

namespace {
const int kHttpBlock = 32768;

struct Remote {
  std::unique_ptr<FakeRemote> remote;
  std::unique_ptr<CachedBlockStream> stream;
  Remote(const std::string& file, const std::string& tempPath, int memoryBlocks) {
    remote.reset(FakeRemote::overFile(file));
    stream.reset(new CachedBlockStream(remote->size(), tempPath.c_str(), nullptr, 1, memoryBlocks, kHttpBlock,
                                       &FakeRemote::fetch));
    stream->userData = remote.get();
  }
};

std::string readPiece(Stream* s, int position, int n) {
  std::string out((size_t)n, '\0');
  s->setPos(position, 0);
  int got = s->readBlock(&out[0], n);
  out.resize((size_t)std::max(got, 0));
  return out;
}

// Whole-file reads in pieces of random sizes, then random ranges and single bytes.
void compareReads(const std::string& file, const std::string& tempPath, std::mt19937& rng) {
  FILE* f = fopen(file.c_str(), "rb");
  ASSERT_TRUE(f);
  FileStream plain(f, 0, false, 0, nullptr);
  Remote r(file, tempPath, 32);
  int size = r.remote->size();
  ASSERT_GT(size, 0);

  plain.reset();
  r.stream->reset();
  std::string a, b;
  for (int done = 0; done < size;) {
    int n = 1 + (int)(rng() % 70000);
    a.resize((size_t)n);
    b.resize((size_t)n);
    int gotPlain = plain.readBlock(&a[0], n);
    int gotCached = r.stream->readBlock(&b[0], n);
    ASSERT_EQ(gotCached, gotPlain) << "at " << done;
    ASSERT_TRUE(a.compare(0, (size_t)gotPlain, b, 0, (size_t)gotPlain) == 0) << "at " << done;
    ASSERT_GT(gotPlain, 0);
    done += gotPlain;
  }
  EXPECT_EQ(r.stream->readChar(), -1);
  for (int i = 0; i < 100; ++i) {
    int position = (int)(rng() % size);
    int n = 1 + (int)(rng() % (3 * kHttpBlock));
    ASSERT_TRUE(readPiece(&plain, position, n) == readPiece(r.stream.get(), position, n)) << position;
    ASSERT_EQ(plain.readChar(), r.stream->readChar()) << position + n;
  }
  // Every block was fetched once: blocks beyond the 1 MB memory budget come back from the
  // enciphered file.
  EXPECT_EQ(checkFetchRules(r.remote->calls(), kHttpBlock, size), "");
  EXPECT_EQ((int)r.remote->calls().size(), (size + kHttpBlock - 1) / kHttpBlock);
  EXPECT_EQ(r.stream->getErrorCode(), 0);
  fclose(f);
}

// Random prefetches over a fresh stream: each makes its range present, with one call when
// fewer than two thirds of the blocks between the first and last missing ones are present,
// else one call per missing block, and never fetches a present block.
void comparePrefetches(const std::string& file, const std::string& tempPath, std::mt19937& rng) {
  Remote r(file, tempPath, 320);
  CachedBlockStream* s = r.stream.get();
  int size = r.remote->size();
  int blocks = (size + kHttpBlock - 1) / kHttpBlock;
  std::set<int> present;
  for (int i = 0; i < 12; ++i) {
    int first = (int)(rng() % size);
    int last = std::min(size - 1, first + (int)(rng() % (8 * kHttpBlock)));
    int firstBlock = first / kHttpBlock, lastBlock = std::min(last / kHttpBlock, blocks - 1);
    while (firstBlock <= lastBlock && present.count(firstBlock)) ++firstBlock;
    while (lastBlock >= firstBlock && present.count(lastBlock)) --lastBlock;
    int n = lastBlock - firstBlock + 1;
    int have = 0;
    for (int b = firstBlock; b <= lastBlock; ++b) have += (int)present.count(b);
    size_t before = r.remote->calls().size();
    int answer = s->prefetchRange(first, last);
    std::vector<std::pair<int, int>> calls = r.remote->calls();
    calls.erase(calls.begin(), calls.begin() + (long)before);
    if (n <= 0) {
      EXPECT_EQ(answer, 0);
      EXPECT_TRUE(calls.empty());
    } else if (have == 0 || (n >= 3 && have < 2 * n / 3)) {
      EXPECT_EQ(answer, n);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].first, firstBlock * kHttpBlock);
      EXPECT_EQ(calls[0].second, std::min(n * kHttpBlock, size - firstBlock * kHttpBlock));
    } else {
      EXPECT_EQ(answer, n - have);
      EXPECT_EQ((int)calls.size(), n - have);
    }
    for (int b = first / kHttpBlock; b <= std::min(last / kHttpBlock, blocks - 1); ++b) {
      EXPECT_TRUE(s->hasBlock(b)) << b;
      present.insert(b);
    }
  }
  EXPECT_EQ(checkFetchRules(r.remote->calls(), kHttpBlock, size), "");
}
}  // namespace

TEST(CachedBlockStreamCorpusTest, RemoteReadsMatchThePlainFile) {
  std::vector<std::string> files = corpusPdfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at '" << corpusPdfDir() << "'";
  TestTempDir dir;
  std::mt19937 rng(2024);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    compareReads(file, dir.file("_tmp_remote"), rng);
    comparePrefetches(file, dir.file("_tmp_prefetch"), rng);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(countFiles(dir.path()), 0);
}
