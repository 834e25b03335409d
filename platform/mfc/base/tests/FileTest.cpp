/*
 * Exercises file access, exception texts, memory files and folder enumeration, using the real file
 * system where a disk is involved. The disk tests obtain a folder of their own from TempFolder,
 * create what they need in it, and delete files before folders at the end, because Windows removes
 * only empty directories. Failures are checked in the forms the classes offer: a return value with
 * an optional error object, or an exception pointer that the catcher releases with Delete.
 */
#include "platform/mfc/base/CArchiveException.h"
#include "platform/mfc/base/CFile.h"
#include "platform/mfc/base/CFileFind.h"
#include "platform/mfc/base/CMemFile.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Creates a folder under the user's temp path and returns its name without a trailing backslash,
// so callers add one before a file name. Process id and tick count keep parallel or repeated runs
// apart.
CString TempFolder()
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    CString folder;
    // GetTempPathW ends its result with a backslash, so the format needs no separator after the
    // first %s.
    folder.Format(L"%skv_mfc_%lu_%lu", base, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryW(folder, nullptr);
    return folder;
}

TEST(CFileTest, OpenFlagsReadWriteSeek)
{
    CString folder = TempFolder();
    CString path = folder + L"\\data.bin";

    CFile file;
    CFileException error;
    // Nothing has been created yet, so opening for reading fails. The overload with an error
    // object reports the cause there and returns FALSE instead of throwing, and the same CFile can
    // be opened again afterwards.
    EXPECT_FALSE(file.Open(path, CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite, &error));
    file.Write("0123456789", 10);
    EXPECT_EQ(file.GetLength(), 10u);
    // Three back from the end of ten bytes is offset 7. Writing AB there overwrites 7 and 8 and
    // keeps the final 9, giving 0123456AB9.
    EXPECT_EQ(file.Seek(-3, CFile::end), 7u);
    file.Write("AB", 2);
    file.Close();

    // Without modeNoTruncate a create empties the file; with it the data stays.
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(file.GetLength(), 10u);
    char buf[16] = {};
    // Asking for 16 bytes returns the 10 that exist; a short count marks the end of the file. The
    // zero-filled buffer supplies the terminator for the string comparison.
    EXPECT_EQ(file.Read(buf, 16), 10u);
    EXPECT_STREQ(buf, "0123456AB9");
    EXPECT_EQ(file.GetPosition(), 10u);
    file.SeekToBegin();
    EXPECT_EQ(file.Read(buf, 2), 2u);
    EXPECT_EQ(file.GetFileName(), CString(L"data.bin"));
    EXPECT_EQ(file.GetFileTitle(), CString(L"data"));

    CFileStatus status;
    EXPECT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, 10u);
    file.Close();

    EXPECT_TRUE(CFile::GetStatus(path, status));
    EXPECT_EQ(status.m_size, 10u);
    EXPECT_FALSE(status.m_attribute & CFile::directory);
    CTimeSpan age = CTime::GetCurrentTime() - status.m_mtime;
    // The absolute difference is taken because a file time can lie slightly ahead of the clock
    // reading. The 300 seconds leave room for slow runs.
    EXPECT_LT(age.GetTotalSeconds() < 0 ? -age.GetTotalSeconds() : age.GetTotalSeconds(), 300);
    EXPECT_TRUE(CFile::GetStatus(folder, status));
    EXPECT_TRUE(status.m_attribute & CFile::directory);
    EXPECT_FALSE(CFile::GetStatus(folder + L"\\missing.pdf", status));

    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(file.GetLength(), 0u);
    file.Close();

    // Rename takes full paths on both sides. Afterwards the old name no longer exists, which makes
    // the Remove below throw fileNotFound.
    CFile::Rename(path, folder + L"\\renamed.bin");
    try {
        CFile::Remove(path);
        FAIL();
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
    CFile::Remove(folder + L"\\renamed.bin");
    RemoveDirectoryW(folder);
}

TEST(CExceptionTest, MessagesNameTheFileAndFitTheBuffer)
{
    CFileException missing(CFileException::fileNotFound, -1, L"book.pdf");
    // 99 matches no known cause, so the message falls back to the general wording but still names
    // the file.
    CFileException odd(99, -1, L"book.pdf");
    // No file name is given here, and the text says "an unnamed file" in its place.
    CArchiveException cut(CArchiveException::endOfFile);
    CMemoryException memory;
    const struct
    {
        const CException* e;
        UINT size;
        const wchar_t* text;
    } cases[] = {
        {&missing, 64, L"book.pdf was not found."},
        {&missing, 8, L"book.pd"},  // cut to the buffer, terminated
        {&odd, 64, L"An unknown error occurred while accessing book.pdf."},
        {&cut, 80, L"Unexpected end of file while reading an unnamed file."},
        {&memory, 64, L"Out of memory."},
    };
    for (const auto& c : cases) {
        wchar_t text[80];
        // Starts at a nonzero value so that the later check for 0 proves the call wrote it.
        UINT help = 7;
        EXPECT_TRUE(c.e->GetErrorMessage(text, c.size, &help));
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(help, 0u);
    }
    EXPECT_FALSE(missing.GetErrorMessage(nullptr, 64));
}

TEST(CMemFileTest, GrowsInStepsAndHandsOverItsMemory)
{
    // Memory is added in steps of 1024 bytes. The first 700 bytes fit one step; the second write
    // brings the total to 1400 and forces a move to a larger block, which must carry the old bytes
    // along.
    CMemFile file(1024);
    BYTE block[700] = {1};
    file.Write(block, 700);
    file.Write(block, 700);
    EXPECT_EQ(file.GetLength(), 1400u);
    EXPECT_EQ(file.Seek(0, CFile::begin), 0u);
    BYTE back[2000];
    EXPECT_EQ(file.Read(back, 2000), 1400u);
    EXPECT_EQ(file.Read(back, 10), 0u);
    // The position stood at 1400 after the reads. Shortening the file pulls it back to the new
    // end, 10, so it never lies past the data.
    file.SetLength(10);
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.GetPosition(), 10u);
    // Detach passes ownership to the caller, who frees the block with free, and leaves the file
    // empty.
    BYTE* memory = file.Detach();
    EXPECT_EQ(memory[0], 1);
    free(memory);
    EXPECT_EQ(file.GetLength(), 0u);

    BYTE fixed[4] = {9, 8, 7, 6};
    // Attached to a caller's array with no growth step. The array is declared first, so it
    // outlives the file that uses it.
    CMemFile view(fixed, 4);
    EXPECT_EQ(view.GetLength(), 4u);
    BYTE b = 0;
    view.Seek(3, CFile::begin);
    view.Read(&b, 1);
    EXPECT_EQ(b, 6);
    try {
        // The read left the position at 4, the end of the array, so four more bytes would need
        // eight in total.
        view.Write(fixed, 4);  // a fixed buffer cannot grow
        FAIL();
    } catch (CException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
        e->Delete();
    }
    EXPECT_THROW(view.Seek(-1, CFile::begin), CException*);
}

TEST(CFileFindTest, EnumeratesAFolder)
{
    CString folder = TempFolder();
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.dat"}) {
        CFile f(folder + L"\\" + name, CFile::modeCreate | CFile::modeWrite);
        f.Write("x", 1);
    }
    CreateDirectoryW(folder + L"\\sub", nullptr);

    std::set<CString> names;
    CFileFind finder;
    // FindFile only starts the search. FindNextFile has to run once before the name and attribute
    // getters describe an entry.
    BOOL more = finder.FindFile(folder + L"\\*.*");
    ASSERT_TRUE(more);
    int dirs = 0;
    while (more) {
        // The result tells whether another entry follows, not whether this one is valid. The body
        // therefore handles the current entry even when more has just become false; testing it
        // first would lose the last one.
        more = finder.FindNextFile();
        if (finder.IsDots())
            continue;
        if (finder.IsDirectory())
            ++dirs;
        names.insert(finder.GetFileName());
        EXPECT_EQ(finder.GetFilePath(), folder + L"\\" + finder.GetFileName());
    }
    // A set is compared because the order of entries depends on the file system.
    EXPECT_EQ(names, (std::set<CString>{L"a.txt", L"b.txt", L"c.dat", L"sub"}));
    EXPECT_EQ(dirs, 1);

    ASSERT_TRUE(finder.FindFile(folder + L"\\*.dat"));
    EXPECT_FALSE(finder.FindNextFile());  // the only match is also the last
    EXPECT_EQ(finder.GetFileName(), CString(L"c.dat"));
    EXPECT_EQ(finder.GetFileTitle(), CString(L"c"));
    EXPECT_EQ(finder.GetLength(), 1u);
    CTime written;
    EXPECT_TRUE(finder.GetLastWriteTime(written));
    EXPECT_FALSE(finder.FindFile(folder + L"\\*.none"));
    // Ends the search before the cleanup, since an open search handle can keep its folder from
    // being removed.
    finder.Close();

    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.dat"})
        DeleteFileW(folder + L"\\" + name);
    RemoveDirectoryW(folder + L"\\sub");
    RemoveDirectoryW(folder);
}

}  // namespace
