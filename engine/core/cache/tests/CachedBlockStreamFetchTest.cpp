/*
 * Checks when a CachedBlockStream calls its fetch callback and with which ranges. A FakeRemote
 * serves the bytes and logs each call as a pair of offset and length, and the tests compare that
 * log with the ranges expected. Blocks can also be put in place beforehand with writeAt, which
 * needs no fetch, to set up gaps. The last test lets a writer and several readers work on one
 * cache through their own clones.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/cache/tests/BlockCacheTestSupport.h"
#include "engine/core/cache/tests/FakeRemote.h"

namespace {
const int kFetchBlock = 10240;
// Offset and length of each fetch, in the order of the calls.
typedef std::vector<std::pair<int, int>> Calls;

std::string pattern(int size, int seed = 3) {
  std::vector<char> bytes = patternBlock(size, seed);
  return std::string(bytes.begin(), bytes.end());
}

// A stream of the remote stream kind, as the HTTP stream derives it.
class RemoteKindStream : public CachedBlockStream {
public:
  using CachedBlockStream::CachedBlockStream;
  int getStreamKind() override { return streamKindHttp; }
  // Sub-streams must be of this class as well: the kind decides whether reset prefetches, and a
  // plain sub-stream would not do so.
  BaseStream* makeSubStream(int start, bool limited, int length, PdfObject* dict) override {
    return new RemoteKindStream(this, start, limited, length, dict);
  }
};

// A stream over the remote's bytes, nothing present yet.
template <class S = CachedBlockStream>
std::unique_ptr<S> remoteStream(FakeRemote* remote, const char* tempPath = nullptr, int memoryBlocks = 0,
                                int blockSize = kFetchBlock) {
  std::unique_ptr<S> s(
      new S(remote->size(), tempPath, nullptr, 0, memoryBlocks, blockSize, &FakeRemote::fetch));
  // The fetch callback finds its remote through userData, so it must be set before the first read.
  // The remote has to outlive the stream, so tests declare it first.
  s->userData = remote;
  return s;
}

void makePresent(CachedBlockStream* s, const std::string& data, const std::vector<int>& blocks) {
  for (int b : blocks) {
    // The last block of the data may be shorter than the others and is written with its real
    // length.
    int length = std::min(kFetchBlock, (int)data.size() - b * kFetchBlock);
    ASSERT_EQ(s->writeAt(data.data() + b * kFetchBlock, length, b * kFetchBlock), length);
  }
}
}  // namespace

TEST(CachedBlockStreamFetchTest, LastByteFetchesOnlyTheLastBlock) {
  FakeRemote remote(pattern(25000));
  auto s = remoteStream(&remote);
  EXPECT_EQ(s->getCache()->GetBlockCount(), 3);
  s->setPos(24999, 0);
  EXPECT_EQ(s->readChar(), (unsigned char)pattern(25000)[24999]);
  // 25000 bytes make three blocks, the last starting at 20480 with 4520 bytes. The fetch asks for
  // that length and not for a full block.
  EXPECT_EQ(remote.calls(), (Calls{{20480, 4520}}));
  // The end of the data is known from the length, so no further call is made.
  EXPECT_EQ(s->readChar(), -1);
  EXPECT_EQ(remote.calls().size(), 1u);
}

TEST(CachedBlockStreamFetchTest, ReadsFetchEachMissingBlockOnce) {
  std::string data = pattern(5 * kFetchBlock + 100);
  FakeRemote remote(data);
  auto s = remoteStream(&remote);
  makePresent(s.get(), data, {2});
  std::string out(4 * kFetchBlock, '\0');
  // The read covers bytes 10190 to 40909 and so touches blocks 0 to 3. Block 2 is present, which
  // leaves three separate fetches.
  s->setPos(kFetchBlock - 50, 0);
  ASSERT_EQ(s->readBlock(&out[0], 3 * kFetchBlock), 3 * kFetchBlock);
  EXPECT_EQ(out.substr(0, 3 * kFetchBlock), data.substr(kFetchBlock - 50, 3 * kFetchBlock));
  EXPECT_EQ(remote.calls(),
            (Calls{{0, kFetchBlock}, {kFetchBlock, kFetchBlock}, {3 * kFetchBlock, kFetchBlock}}));
  s->setPos(0, 0);
  ASSERT_EQ(s->readBlock(&out[0], 4 * kFetchBlock), 4 * kFetchBlock);
  EXPECT_EQ(remote.calls().size(), 3u);
  EXPECT_EQ(checkFetchRules(remote.calls(), kFetchBlock, (int)data.size()), "");
}

TEST(CachedBlockStreamFetchTest, PrefetchGroupsWhenMostBlocksAreMissing) {
  struct Case {
    int dataLength;
    std::vector<int> present;
    int first, last;
    Calls calls;
    // The number of blocks fetched. In a grouped call, blocks already present inside the range
    // count as well.
    int answer;
  } cases[] = {
      {61440, {2, 3}, 0, 61439, {{0, 61440}}, 6},
      {61440, {1, 2, 3, 4}, 0, 61439, {{0, kFetchBlock}, {51200, kFetchBlock}}, 2},
      {61440, {}, 0, 61439, {{0, 61440}}, 6},
      {61440, {0, 1, 2, 3, 4, 5}, 0, 61439, {}, 0},
      {61440, {0, 5}, 0, 61439, {{kFetchBlock, 4 * kFetchBlock}}, 4},
      {61440, {0, 1, 3}, 0, 61439, {{2 * kFetchBlock, 4 * kFetchBlock}}, 4},
      {61440, {1, 2, 4}, 0, 61439, {{0, 61440}}, 6},
      {61440, {0, 2}, 0, 30719, {{kFetchBlock, kFetchBlock}}, 1},
      {60000, {}, 0, 99999, {{0, 60000}}, 6},
      {60000, {3}, 20480, 40000, {{20480, kFetchBlock}}, 1},
      {61440, {}, 500, 400, {}, 0},
  };
  // Present blocks at both ends are trimmed first. With {0, 1, 3} the range shrinks to blocks 2 to
  // 5, of which one is present, and one call fetches four. With {1, 2, 3, 4} four of six are
  // present, which is two thirds, so blocks 0 and 5 are fetched singly. A range past the end is
  // cut to the data, and a reversed one fetches nothing.
  for (const Case& c : cases) {
    std::string data = pattern(c.dataLength);
    FakeRemote remote(data);
    auto s = remoteStream(&remote);
    makePresent(s.get(), data, c.present);
    EXPECT_EQ(s->prefetchRange(c.first, c.last), c.answer) << c.first << ".." << c.last;
    EXPECT_EQ(remote.calls(), c.calls) << c.first << ".." << c.last;
    EXPECT_EQ(checkFetchRules(remote.calls(), kFetchBlock, c.dataLength), "");
    // Everything asked for is present now: nothing more is fetched.
    EXPECT_EQ(s->prefetchRange(c.first, c.last), 0);
  }
}

TEST(CachedBlockStreamFetchTest, MemoryOnlyCacheIsNeverAskedForMoreThanItHolds) {
  std::string data = pattern(10 * kFetchBlock);
  FakeRemote remote(data);
  auto s = remoteStream(&remote, nullptr, 4);
  // Without a file an eviction would drop a block just fetched. Of the ten blocks asked for, only
  // three are fetched into a memory of four, and the answer tells the caller so.
  EXPECT_EQ(s->prefetchRange(0, 10 * kFetchBlock - 1), 3);
  EXPECT_EQ(remote.calls(), (Calls{{0, 3 * kFetchBlock}}));
  EXPECT_EQ(s->getCache()->GetMemUsed(), 3);
}

TEST(CachedBlockStreamFetchTest, RemoteSubStreamPrefetchesItsRangeOnReset) {
  std::string data = pattern(8 * kFetchBlock);
  FakeRemote remote(data);
  auto s = remoteStream<RemoteKindStream>(&remote);
  std::unique_ptr<BaseStream> sub(s->makeSubStream(kFetchBlock + 5, true, 3 * kFetchBlock, nullptr));
  EXPECT_EQ(sub->getStreamKind(), 12);
  sub->reset();
  // The sub-stream covers bytes 10245 to 40964. Its last five bytes fall into block 4, so three
  // blocks' worth of data needs four blocks.
  EXPECT_EQ(remote.calls(), (Calls{{kFetchBlock, 4 * kFetchBlock}}));
  std::string out(3 * kFetchBlock, '\0');
  EXPECT_EQ(sub->readBlock(&out[0], 3 * kFetchBlock), 3 * kFetchBlock);
  EXPECT_EQ(out, data.substr(kFetchBlock + 5, 3 * kFetchBlock));
  EXPECT_EQ(remote.calls().size(), 1u);

  // A plain block-cached sub-stream fetches only what it reads.
  FakeRemote plainRemote(data);
  auto plain = remoteStream(&plainRemote);
  std::unique_ptr<BaseStream> plainSub(plain->makeSubStream(kFetchBlock + 5, true, 3 * kFetchBlock, nullptr));
  plainSub->reset();
  EXPECT_TRUE(plainRemote.calls().empty());
  EXPECT_EQ(plainSub->readChar(), (unsigned char)data[kFetchBlock + 5]);
  EXPECT_EQ(plainRemote.calls(), (Calls{{kFetchBlock, kFetchBlock}}));
}

TEST(CachedBlockStreamFetchTest, ShortAnswerReadsNothingAndKeepsThePosition) {
  std::string data = pattern(3 * kFetchBlock);
  FakeRemote remote(data);
  auto s = remoteStream(&remote);
  // The remote now delivers one byte less than it is asked for.
  remote.shortBy = 1;
  s->setPos(100, 0);
  char buffer[50];
  EXPECT_EQ(s->readBlock(buffer, 50), 0);
  EXPECT_EQ(s->getPos(), 100);
  // The partly delivered block is not taken as present.
  EXPECT_FALSE(s->hasBlock(0));
  EXPECT_EQ(s->prefetchRange(0, 3 * kFetchBlock - 1), -1);
  // A short answer is not recorded as an error, which is why the same read succeeds from the same
  // position once the remote delivers fully.
  EXPECT_EQ(s->getErrorCode(), 0);
  remote.shortBy = 0;
  EXPECT_EQ(s->readBlock(buffer, 50), 50);
  EXPECT_EQ(std::string(buffer, 50), data.substr(100, 50));
}

TEST(CachedBlockStreamFetchTest, FailedDownloadStopsEveryLaterRead) {
  std::string data = pattern(3 * kFetchBlock);
  FakeRemote remote(data);
  auto s = remoteStream(&remote);
  makePresent(s.get(), data, {0});
  // In contrast to a short answer, this failure sets an error on the stream, and that error stays.
  remote.failLikeHttp = true;
  s->setPos(kFetchBlock, 0);
  EXPECT_EQ(s->readChar(), -1);
  EXPECT_EQ(s->getErrorCode(), 10);
  EXPECT_STREQ(s->getErrorMessage(), "HTTP Error(404): Failed to read block");
  size_t calls = remote.calls().size();
  char buffer[10];
  s->setPos(0, 0);
  EXPECT_EQ(s->readBlock(buffer, 10), 0);  // even present blocks
  // The negated error code, unlike the plain -1 after a short answer.
  EXPECT_EQ(s->prefetchRange(0, 100), -10);
  EXPECT_EQ(remote.calls().size(), calls);
}

TEST(CachedBlockStreamFetchTest, SeekingBeyondTheDataFetchesNothing) {
  FakeRemote remote(pattern(25000));
  auto s = remoteStream(&remote);
  // Far beyond the 25000 bytes: the position is accepted, but reads there end without a fetch and
  // without an error.
  s->setPos(1 << 30, 0);
  EXPECT_EQ(s->readChar(), -1);
  char buffer[10];
  EXPECT_EQ(s->readBlock(buffer, 10), 0);
  EXPECT_EQ(s->getLength(), 25000);
  EXPECT_TRUE(remote.calls().empty());
  EXPECT_EQ(s->getErrorCode(), 0);
}

// Readers on clones, a background download writing into its own clone and the fetch callback
// all work on one cache at once.
TEST(CachedBlockStreamFetchTest, DownloadAndReadersShareTheCache) {
  const int size = 40 * kFetchBlock + 321;
  std::string data = pattern(size, 11);
  FakeRemote remote(data);
  // The data takes 41 blocks and memory holds 64, so nothing is evicted and, without a file,
  // nothing can get lost.
  auto s = remoteStream(&remote, nullptr, 64);
  // Worker threads only raise this flag; the test assertion on it is made by the main thread after
  // they have ended.
  std::atomic<bool> failed(false);

  std::thread download([&] {
    // Each thread reads or writes through its own clone, since the position belongs to a stream
    // while the cached blocks are shared.
    std::unique_ptr<Stream> mine(s->clone());
    CachedBlockStream* c = (CachedBlockStream*)mine.get();
    for (int offset = 0; offset < size; offset += kFetchBlock) {
      int n = std::min(kFetchBlock, size - offset);
      if (c->writeAt(data.data() + offset, n, offset) != n) failed = true;
    }
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&, t] {
      std::unique_ptr<Stream> mine(s->clone());
      // Fixed seeds that differ by thread: the readers ask for different ranges, and the same ones
      // in each run.
      std::mt19937 rng(100 + t);
      std::string out;
      for (int i = 0; i < 200; ++i) {
        int position = (int)(rng() % size);
        int n = (int)(rng() % (3 * kFetchBlock));
        out.resize((size_t)n);
        mine->setPos(position, 0);
        int got = mine->readBlock(&out[0], n);
        // A read that crosses the end is cut there. The length may also be 0, which must leave the
        // position alone.
        int expected = std::min(n, size - position);
        if (got != expected || out.compare(0, (size_t)got, data, (size_t)position, (size_t)got) != 0)
          failed = true;
        // Checks that the read moved the position by exactly the bytes delivered: the next
        // character follows them, or is -1 at the end.
        if (mine->readChar() != (position + got < size ? (unsigned char)data[position + got] : -1))
          failed = true;
      }
    });
  }
  // The original stream is read too, while the others write through it.
  std::string all((size_t)size, '\0');
  s->setPos(0, 0);
  EXPECT_EQ(s->readBlock(&all[0], size), size);
  // The threads use s and the local data, so they must be finished before the results are checked
  // and before these are destroyed.
  download.join();
  for (std::thread& r : readers) r.join();
  EXPECT_FALSE(failed);
  EXPECT_TRUE(all == data);
  EXPECT_EQ(s->getErrorCode(), 0);
}
