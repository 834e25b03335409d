#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/stream/FileStream.h"
#include "engine/core/stream/SharedFile.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/StreamTestUtil.h"

namespace {
Bytes numbered(int size) {
  Bytes out(size);
  for (int i = 0; i < size; ++i) out[i] = (unsigned char)(i * 7 + i / 251);
  return out;
}

// A FileStream over a new file holding data; withPath lets it write back.
FileStream* openFileStream(const std::string& name, const Bytes& data, bool withPath = true) {
  std::string path = tempFile(name);
  writeFileBytes(path, data);
  FILE* f = openFileUtf8(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  PdfObject none;
  none.makeNull();
  if (withPath) return new FileStream(f, new ByteString(path.c_str()), 0, false, 0, &none);
  return new FileStream(f, 0, false, 0, &none);
}

TEST(FileStream, SetPosFromTheEnd) {
  FileStream* s = openFileStream("pos", numbered(100));
  s->setPos(10, -1);
  EXPECT_EQ(s->getPos(), 90);
  EXPECT_EQ(s->readChar(), numbered(100)[90]);
  s->setPos(200, -1);
  EXPECT_EQ(s->getPos(), 0);
  s->setPos(5);
  EXPECT_EQ(s->readChar(), numbered(100)[5]);
  EXPECT_EQ(s->getLength(), 100);  // no Length entry: the file size
  delete s;
}

TEST(FileStream, LimitedSubStreamReadsExactly) {
  Bytes data = numbered(10000);
  FileStream* s = openFileStream("limited", data);
  BaseStream* sub = s->makeSubStream(3000, true, 5000, nullptr);
  EXPECT_EQ(sub->getLength(), 5000);
  EXPECT_EQ(readAll(sub, 0), Bytes(data.begin() + 3000, data.begin() + 8000));
  EXPECT_EQ(readAll(sub, 4096), Bytes(data.begin() + 3000, data.begin() + 8000));
  sub->reset();
  EXPECT_EQ(sub->skipBytes(4096), 4096);
  EXPECT_EQ(sub->getPos(), 3000 + 4096);
  EXPECT_EQ(sub->skipBytes(4096), 904);
  delete sub;
  delete s;  // the record lives on while any stream of it does
}

TEST(FileStream, StreamsOfOneFileReadIndependently) {
  Bytes data = numbered(200000);
  FileStream* s = openFileStream("threads", data);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    Stream* mine = t % 2 ? s->clone() : s->makeSubStream(t * 1000, true, 150000, nullptr);
    threads.emplace_back([mine, t, &data, &failures] {
      Bytes expected = t % 2 ? data : Bytes(data.begin() + t * 1000, data.begin() + t * 1000 + 150000);
      for (int round = 0; round < 3; ++round)
        if (readAll(mine, 1 + round * 777) != expected) ++failures;
      delete mine;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  delete s;
}

// An update stream for write-back.
Stream* updateOf(const Bytes& data) { return makeMemStream(data); }

TEST(FileStream, WriteBackReplacesTheTailAndOthersSeeIt) {
  Bytes data = numbered(9000);
  FileStream* s = openFileStream("rewrite", data);
  Stream* reader = s->clone();
  reader->reset();
  char first[100];
  ASSERT_EQ(reader->readBlock(first, 100), 100);

  Bytes update = toBytes("%% appended update\n");
  Stream* u = updateOf(update);
  EXPECT_TRUE(s->hasFileName());
  EXPECT_TRUE(s->rewriteFileRange(8000, u));
  delete u;
  EXPECT_EQ(lastFileError, 0);

  Bytes expected(data.begin(), data.begin() + 8000);
  expected.insert(expected.end(), update.begin(), update.end());
  EXPECT_EQ(readFileBytes(tempFile("rewrite")), expected);
  Stream* fresh = s->clone();
  EXPECT_EQ(readAll(fresh), expected);  // nothing of what followed the offset
  // The older reader keeps its window and goes on with the new file.
  Bytes rest(expected.size());
  rest.resize(reader->readBlock((char*)rest.data(), (int)rest.size()));
  EXPECT_EQ(rest, Bytes(expected.begin() + 100, expected.end()));
  delete fresh;
  delete reader;
  delete s;
}

TEST(FileStream, WriteBackWithoutPathLeavesTheFile) {
  Bytes data = numbered(500);
  FileStream* s = openFileStream("nopath", data, false);
  EXPECT_FALSE(s->hasFileName());
  Stream* u = updateOf(toBytes("xx"));
  EXPECT_FALSE(s->rewriteFileRange(100, u));
  EXPECT_EQ(readFileBytes(tempFile("nopath")), data);
  delete u;
  delete s;
}

#ifndef _WIN32
TEST(FileStream, FailedWriteBackKeepsTheDocumentIntact) {
  // A file-size limit makes the write fail part way, as a full disk would.
  Bytes data = numbered(50000);
  FileStream* s = openFileStream("partial", data);
  Bytes update = numbered(200000);
  Stream* u = updateOf(update);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limited = old;
  limited.rlim_cur = 60000;
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limited);
  bool ok = s->rewriteFileRange(50000, u);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_NE(lastFileError, 0);
  EXPECT_EQ(readFileBytes(tempFile("partial")), data);
  EXPECT_EQ(readAll(s), data);  // the record reopened the file
  delete u;
  delete s;
}
#endif

TEST(FileStream, SaveToFileCopiesACountThenASecondStream) {
  Bytes data = numbered(100000);
  FileStream* s = openFileStream("save-src", data);
  Stream* second = updateOf(toBytes("tail"));
  ByteString out(tempFile("save-out").c_str());
  EXPECT_TRUE(s->saveToFile(&out, 50000, second));
  Bytes expected(data.begin(), data.begin() + 50000);
  Bytes tail = toBytes("tail");
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(readFileBytes(out.data), expected);
  EXPECT_TRUE(s->saveToFile(&out, 0, nullptr));
  EXPECT_EQ(readFileBytes(out.data), data);
  EXPECT_FALSE(s->saveToFile(&out, 200000, nullptr));  // the stream ends early
  ByteString bad((testTempDir() + "/no/such/dir/file").c_str());
  EXPECT_FALSE(s->saveToFile(&bad, 0, nullptr));
  delete second;
  delete s;
}

// A save that fails on the way, by a short stream or a failing write, leaves the previous file
// whole, and no file of its own behind; one that succeeds replaces it.
TEST(FileStream, AFailedSaveToFileLeavesThePreviousFileAsItWas) {
  TestTempDir dir;
  Bytes data = numbered(300000);
  FileStream* s = openFileStream("save-aside-src", data);
  const std::string target = dir.write("kept.pdf", "the user's previous document");
  ByteString out(target.c_str());
  EXPECT_FALSE(s->saveToFile(&out, 400000, nullptr));
  EXPECT_EQ(readWholeFile(target), "the user's previous document");
  failNthWrite(2);
  EXPECT_FALSE(s->saveToFile(&out, 0, nullptr));
  failNthWrite(0);
  EXPECT_NE(lastFileError, 0);
  EXPECT_EQ(readWholeFile(target), "the user's previous document");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
  EXPECT_TRUE(s->saveToFile(&out, 0, nullptr));
  EXPECT_EQ(readFileBytes(target.c_str()), data);
  delete s;
}
}  // namespace

namespace {
TEST(SharedFile, PositionedReadsAcrossKeptBlocksAndTheLastPartialOne) {
  // Three whole blocks and a partial one; reads of every size below a block land anywhere,
  // straddle block boundaries and run past the end of the file.
  Bytes data = numbered(3 * 16384 + 5000);
  std::string path = tempFile("sharedblocks");
  writeFileBytes(path, data);
  SharedFile* shared = new SharedFile(openFileUtf8(path.c_str(), "rb"), new ByteString(path.c_str()), true);
  unsigned int seed = 12345;
  char buffer[20000];
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    int offset = (int)((seed >> 8) % (data.size() + 100));
    seed = seed * 1103515245u + 12345u;
    int n = 1 + (int)((seed >> 8) % 16383);
    int expected = offset >= (int)data.size() ? 0 : std::min(n, (int)data.size() - offset);
    ASSERT_EQ(shared->readAt(offset, buffer, n), expected) << offset << " " << n;
    ASSERT_EQ(memcmp(buffer, data.data() + offset, (size_t)expected), 0) << offset << " " << n;
  }

  // A write-back drops what was kept: the new bytes are read, not the old block.
  Bytes update = toBytes("fresh bytes over a kept block");
  Stream* u = updateOf(update);
  ASSERT_EQ(shared->rewriteFrom(100, u), 0);
  delete u;
  ASSERT_EQ(shared->readAt(100, buffer, (int)update.size()), (int)update.size());
  EXPECT_EQ(memcmp(buffer, update.data(), update.size()), 0);
  EXPECT_EQ(shared->readAt(100 + (int)update.size(), buffer, 10), 0);  // the file ends there
  shared->release();
}
}  // namespace
