/*
 * Tests an IStream laid over an MFC archive: which calls answer in which direction, exact copying,
 * seeking, status and ownership. Many expectations depend on the archive's own buffer, since
 * written bytes reach the file only when the archive is flushed or closed. Memory files serve as
 * the backing store, and one disk file supplies real times and region locks.
 */
#include "toolkit/grid/data/CSolArchiveIStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CMemFile.h"

namespace {

// A memory file that counts its flushes.
class CountingMemFile : public CMemFile {
public:
  void Flush() override {
    ++flushes;
    CMemFile::Flush();
  }
  int flushes = 0;
};

// The stream's size and offset arguments are unions, so a plain number has to be wrapped first.
ULARGE_INTEGER Count(ULONGLONG n) {
  ULARGE_INTEGER u;
  u.QuadPart = n;
  return u;
}

// The step of 7 runs through all byte values in 256 bytes, and i / 256 shifts each following run
// by one. Byte 0 is 0 and byte 4096 is 16, so a copy that is off by a whole block shows up.
std::vector<BYTE> Pattern(size_t n) {
  std::vector<BYTE> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = BYTE(i * 7 + i / 256);
  return bytes;
}

// A loading archive over a memory file that holds the bytes.
struct LoadingArchive {
  explicit LoadingArchive(const std::vector<BYTE>& bytes) {
    file.Write(bytes.data(), UINT(bytes.size()));
    // Writing leaves the position at the end, where the archive would find nothing to load.
    file.SeekToBegin();
    archive = std::make_unique<CArchive>(&file, CArchive::load);
  }
  // Declared before the archive so that it is destroyed after it; the archive holds a pointer to
  // this file.
  CMemFile file;
  std::unique_ptr<CArchive> archive;
};

TEST(ArchiveIStream, ReadAndWriteAnswerOnlyInTheirDirection) {
  CMemFile file;
  CArchive storing(&file, CArchive::store);
  CSolArchiveIStream out(&storing, FALSE);
  BYTE buffer[4] = {1, 2, 3, 4};
  // An odd start value, so that an untouched count can be told from one set to 0.
  ULONG count = 77;
  EXPECT_EQ(out.Read(buffer, 4, &count), S_FALSE);
  EXPECT_EQ(count, 77u) << "pcbRead untouched";
  EXPECT_EQ(out.Write(buffer, 0, &count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(out.Write(nullptr, 4, &count), E_INVALIDARG);
  EXPECT_EQ(out.Write(buffer, 4, &count), S_OK);
  EXPECT_EQ(count, 4u);
  // Without this the four bytes would still sit in the archive's buffer and the file would be
  // empty.
  storing.Flush();
  EXPECT_EQ(file.GetLength(), 4u);

  LoadingArchive in({9, 8, 7});
  CSolArchiveIStream stream(in.archive.get(), FALSE);
  EXPECT_EQ(stream.Write(buffer, 4, &count), S_FALSE);
  // Asking for 4 of 3 bytes is still S_OK; only the count tells the caller that the read was
  // short.
  EXPECT_EQ(stream.Read(buffer, 4, &count), S_OK);
  EXPECT_EQ(count, 3u) << "the bytes really read";
  EXPECT_EQ(buffer[0], 9);

  // Without an archive neither direction fits, so both calls answer S_FALSE, but Commit is an
  // error.
  CSolArchiveIStream none(nullptr, FALSE);
  EXPECT_EQ(none.Read(buffer, 1, &count), S_FALSE);
  EXPECT_EQ(none.Write(buffer, 1, &count), S_FALSE);
  EXPECT_EQ(none.Commit(0), STG_E_ACCESSDENIED);
}

TEST(ArchiveIStream, CopyToMovesExactlyTheCountAsked) {
  const std::vector<BYTE> bytes = Pattern(20000);
  struct Case {
    ULONGLONG cb;
    // 4096 and 4097 lie on and just past a block boundary; 50000 asks for more than there is and
    // moves the 20000 bytes that exist, still with S_OK.
    ULONGLONG moved;
  } cases[] = {{0, 0}, {10000, 10000}, {4096, 4096}, {4097, 4097}, {1, 1}, {50000, 20000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cb);
    LoadingArchive in(bytes);
    CSolArchiveIStream source(in.archive.get(), FALSE);
    IStream* target = nullptr;
    ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, &target), S_OK);
    ULARGE_INTEGER cb, read, written;
    cb.QuadPart = c.cb;
    // Preset so that the case of 0 bytes has to write its zeros.
    read.QuadPart = written.QuadPart = 99;
    EXPECT_EQ(source.CopyTo(target, cb, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, c.moved);
    EXPECT_EQ(written.QuadPart, c.moved);
    STATSTG stat = {};
    ASSERT_EQ(target->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, c.moved);
    // Nothing past the count was taken from the source.
    BYTE next = 0;
    // Reads on from the archive itself: after 4096 bytes the next one must be 16. The last case
    // has used up the source and is left out.
    if (c.moved < bytes.size()) {
      ASSERT_EQ(in.archive->Read(&next, 1), 1u);
      EXPECT_EQ(next, bytes[size_t(c.moved)]);
    }
    target->Release();
  }
  LoadingArchive in(bytes);
  CSolArchiveIStream source(in.archive.get(), FALSE);
  ULARGE_INTEGER cb, read;
  cb.QuadPart = 10;
  read.QuadPart = 5;
  EXPECT_EQ(source.CopyTo(nullptr, cb, &read, nullptr), E_POINTER);
  // The count is reset from 5 to 0 even though the call fails.
  EXPECT_EQ(read.QuadPart, 0u);
}

TEST(ArchiveIStream, SeekMovesTheFile) {
  LoadingArchive in(Pattern(100));
  CSolArchiveIStream stream(in.archive.get(), FALSE);
  struct Case {
    LONGLONG move;
    DWORD origin;
    // The cases build on each other: 5, then 5 + 3 = 8, then 100 - 2 = 98, then 98 - 8 = 90.
    // Changing their order changes the expected positions.
    ULONGLONG want;
  } cases[] = {
      {5, STREAM_SEEK_SET, 5}, {3, STREAM_SEEK_CUR, 8}, {-2, STREAM_SEEK_END, 98}, {-8, STREAM_SEEK_CUR, 90}};
  for (const Case& c : cases) {
    LARGE_INTEGER move;
    move.QuadPart = c.move;
    ULARGE_INTEGER pos;
    pos.QuadPart = 0;
    EXPECT_EQ(stream.Seek(move, c.origin, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, c.want) << c.move;
  }
  BYTE b = 0;
  ULONG count = 0;
  EXPECT_EQ(stream.Read(&b, 1, &count), S_OK);
  // Shows that the next read really starts at the position reported last.
  EXPECT_EQ(b, Pattern(100)[90]);
  LARGE_INTEGER back;
  back.QuadPart = -1000;
  EXPECT_EQ(stream.Seek(back, STREAM_SEEK_SET, nullptr), STG_E_ACCESSDENIED)
      << "a bad seek's exception is a code";
}

TEST(ArchiveIStream, StatCommitAndTheUnimplemented) {
  CountingMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    CSolArchiveIStream stream(&archive, FALSE);
    BYTE bytes[10] = {};
    stream.Write(bytes, 10, nullptr);
    EXPECT_EQ(stream.Commit(0), S_OK);
    EXPECT_EQ(file.flushes, 1) << "the file, not the archive's buffer";
    STATSTG stat;
    // Filled with a pattern so that a field Stat leaves out does not pass for zero.
    std::memset(&stat, 0xCC, sizeof stat);
    EXPECT_EQ(stream.Stat(nullptr, 0), E_INVALIDARG);
    ASSERT_EQ(stream.Stat(&stat, 0), S_OK);
    EXPECT_EQ(stat.pwcsName, nullptr);
    EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
    // 1 is STGM_WRITE, matching an archive that stores.
    EXPECT_EQ(stat.grfMode, 1u);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u) << "the archive still buffers the bytes";
    EXPECT_EQ(stat.mtime.dwLowDateTime | stat.mtime.dwHighDateTime, 0u) << "a memory file has no times";
    EXPECT_EQ(stream.Revert(), E_NOTIMPL);
    IStream* clone = nullptr;
    EXPECT_EQ(stream.Clone(&clone), E_NOTIMPL);
    EXPECT_EQ(stream.SetSize(Count(0)), S_OK);
    // Closing writes the buffered bytes and detaches the file, so the calls below run on an
    // archive without one.
    archive.Close();
    // Without a file: zero times and size.
    ASSERT_EQ(stream.Stat(&stat, 0), S_OK);
    EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
    EXPECT_EQ(stat.grfMode, 1u);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u);
    EXPECT_EQ(stat.ctime.dwLowDateTime | stat.ctime.dwHighDateTime, 0u);
    EXPECT_EQ(stream.Commit(0), S_OK);
    // With the file gone, Seek declines with S_FALSE and LockRegion fails, while Stat and Commit
    // still succeed.
    EXPECT_EQ(stream.Seek(LARGE_INTEGER(), STREAM_SEEK_SET, nullptr), S_FALSE);
    EXPECT_EQ(stream.LockRegion(Count(0), Count(0), 0), STG_E_INVALIDFUNCTION);
  }
  // The ten bytes arrived with Close; SetSize(0) before it dropped none of them.
  EXPECT_EQ(file.GetLength(), 10u);

  // Over a disk file: its length and times.
  WCHAR dir[MAX_PATH], path[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  ::GetTempFileNameW(dir, L"gas", 0, path);
  {
    // The inner scope destroys the stream, the archive and the file in that order, so the file is
    // closed before it is deleted.
    CFile disk(path, CFile::modeCreate | CFile::modeReadWrite);
    BYTE bytes[300] = {};
    disk.Write(bytes, 300);
    disk.SeekToBegin();
    CArchive archive(&disk, CArchive::load);
    CSolArchiveIStream stream(&archive, FALSE);
    STATSTG stat = {};
    ASSERT_EQ(stream.Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 300u);
    EXPECT_NE(stat.mtime.dwHighDateTime, 0u);
    EXPECT_EQ(stream.Commit(0), S_OK) << "a loading archive has nothing to commit";
    EXPECT_EQ(stream.LockRegion(Count(0), Count(10), 0), S_OK);
    EXPECT_EQ(stream.UnlockRegion(Count(0), Count(10), 0), S_OK);
  }
  ::DeleteFileW(path);
}

TEST(ArchiveIStream, AnOwningStreamFlushesClosesAndDeletesItsArchive) {
  CountingMemFile file;
  auto* archive = new CArchive(&file, CArchive::store);
  // TRUE hands the archive over to the stream, so the test must not delete it.
  auto* stream = new CSolArchiveIStream(archive, TRUE);
  BYTE bytes[3] = {1, 2, 3};
  ASSERT_EQ(stream->Write(bytes, 3, nullptr), S_OK);
  EXPECT_EQ(file.GetLength(), 0u);
  void* same = nullptr;
  ASSERT_EQ(stream->QueryInterface(IID_ISequentialStream, &same), S_OK);
  // The query added a second reference, so this release leaves the archive open; the next one is
  // the last and writes the three bytes.
  EXPECT_EQ(stream->Release(), 1u);
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(file.GetLength(), 3u);
  // The exact number of flushes is left open; what matters is that the file was flushed at least
  // once.
  EXPECT_GE(file.flushes, 1);
}

}  // namespace
