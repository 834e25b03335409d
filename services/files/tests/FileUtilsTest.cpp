/*
 * Runs the helpers against the real file system and GDI+, mostly below the user's temporary
 * folder; the configuration folder is made on the Windows drive. Small local functions write
 * files, set their times and inspect folders, and the tests compare the resulting paths, keys,
 * disk state and pixels. The temporary folder is remembered for the whole process, so the
 * application name has to be in place before it is first asked for. The test tree and the key file
 * carry the process id in their names, which keeps parallel runs apart.
 */
#include "services/files/FileUtils.h"

#include "platform/mfc/base/AfxThreadHooks.h"
#include "services/files/FileRules.h"

#include <gtest/gtest.h>

#include <gdiplus.h>
#include <thread>

namespace {

// Handed to AfxThreadHooks as the application name; the expected temporary folder ends in this
// text.
LPCWSTR TestAppName()
{
    return L"KaviroServicesTest";
}

// Works out the base folder without calling GetTempFolder, so the expected path does not depend on
// the function under test.
CString UserTemp()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH, buffer);
    CString path(buffer, static_cast<int>(n));
    while (!path.IsEmpty() && path[path.GetLength() - 1] == L'\\')
        path = path.Left(path.GetLength() - 1);
    return path;
}

bool IsFolder(const CString& path)
{
    const DWORD a = ::GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Hides the Windows function of the same name inside this namespace, hence the :: on the API call
// below. A failed ASSERT leaves only this helper; the calling test goes on.
void WriteFile(const CString& path, const char* text)
{
    HANDLE h = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(h, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    ::CloseHandle(h);
}

// The reverse of the conversion in PercentEncodeURL: 1700000000 becomes 13344473600 seconds since
// 1601, then ten million ticks for each second. The access right asked for is enough for
// SetFileTime.
void SetWriteTime(const CString& path, int64_t secondsSince1970)
{
    HANDLE h = ::CreateFileW(path, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ULARGE_INTEGER t;
    t.QuadPart = static_cast<ULONGLONG>(secondsSince1970 + 11644473600LL) * 10000000ULL;
    FILETIME ft{t.LowPart, t.HighPart};
    ::SetFileTime(h, nullptr, nullptr, &ft);
    ::CloseHandle(h);
}

CString Key(LPCWSTR path)
{
    // 32 digits and the terminator.
    wchar_t out[33];
    EXPECT_EQ(PercentEncodeURL(path, out), 32);
    return out;
}

}  // namespace

TEST(FileUtils, TemporaryAndWorkFoldersReplaceAFileInTheWay)
{
    // Must precede the first GetTempFolder call, which fixes the folder's name for the rest of the
    // process.
    AfxThreadHooks().pfnAppName = TestAppName;
    const CString expected = UserTemp() + L"\\KaviroServicesTest";
    EXPECT_EQ(GetTempFolder(), expected);
    EXPECT_TRUE(IsFolder(expected));
    EXPECT_EQ(GetTempFolder(), expected);

    // Work folders: the same name in one thread gives one path, another thread another.
    const CString first = MakeTempFileName(L"doc");
    EXPECT_EQ(MakeTempFileName(L"doc"), first);
    EXPECT_TRUE(IsFolder(first));
    CString fromThread;
    // The calling thread is alive while the other one runs, so the two ids must differ. The join
    // makes sure fromThread is written before it is read.
    std::thread([&] { fromThread = MakeTempFileName(L"doc"); }).join();
    EXPECT_NE(fromThread, first);
    EXPECT_TRUE(IsFolder(fromThread));
    CString suffix;
    // Formats the ids separately from tempNameSuffix: upper-case digits for the process,
    // lower-case for the thread.
    suffix.Format(L"-%08X%08x", ::GetCurrentProcessId(), ::GetCurrentThreadId());
    EXPECT_EQ(first, expected + L"\\doc" + suffix);

    // A file where a work folder goes is replaced by the folder.
    const CString blocked = expected + L"\\blocked" + suffix;
    ::RemoveDirectoryW(blocked);
    // CreateFileW can't put a file where a folder is, so one left by an earlier call is removed
    // before this.
    WriteFile(blocked, "in the way");
    // Without a real file in the way, the next two checks would pass and prove nothing about the
    // replacement.
    ASSERT_FALSE(IsFolder(blocked));
    EXPECT_EQ(MakeTempFileName(L"blocked"), blocked);
    EXPECT_TRUE(IsFolder(blocked));

    // Serves as cleanup and as a check: the work folders go, the temporary folder itself stays.
    EXPECT_TRUE(DeleteFolderTree(expected));
    EXPECT_FALSE(IsFolder(first));
    EXPECT_TRUE(IsFolder(expected));
}

TEST(FileUtils, DeleteFolderTreeEmptiesNestedFoldersAndRefusesDriveRoots)
{
    EXPECT_FALSE(DeleteFolderTree(L"C:\\"));
    // Not a root, but exactly 4 characters long, so the length rule refuses it.
    EXPECT_FALSE(DeleteFolderTree(L"C:\\x"));
    EXPECT_FALSE(DeleteFolderTree(nullptr));
    // All but the last of these are longer than 4 characters, so the length rule lets them through
    // and the root check has to stop them.
    for (LPCWSTR root : {L"C:\\\\\\", L"C://///", L"C:\\.\\.\\", L"C:\\windows\\..", L"\\\\?\\C:\\",
                         L"\\\\.\\C:\\", L"c:\\windows\\..\\..\\..", L"\\\\\\\\"})
        EXPECT_FALSE(DeleteFolderTree(root)) << root;
    EXPECT_TRUE(IsFolder(L"C:\\windows"));

    CString top;
    top.Format(L"%s\\kv_tree_%lu", static_cast<LPCWSTR>(UserTemp()), ::GetCurrentProcessId());
    ::CreateDirectoryW(top, nullptr);
    ::CreateDirectoryW(top + L"\\a", nullptr);
    ::CreateDirectoryW(top + L"\\a\\b", nullptr);
    // Files at three depths, the top one made read-only below, so both the recursion and the
    // clearing of attributes are needed to empty the tree.
    WriteFile(top + L"\\a\\b\\deep.txt", "x");
    WriteFile(top + L"\\a\\mid.txt", "x");
    WriteFile(top + L"\\top.txt", "x");
    ::SetFileAttributesW(top + L"\\top.txt", FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(DeleteFolderTree(top));
    EXPECT_TRUE(IsFolder(top));
    // RemoveDirectoryW only succeeds on an empty folder, so this proves that nothing was left at
    // any level.
    EXPECT_TRUE(::RemoveDirectoryW(top)) << "the top folder is left empty";
}

TEST(FileUtils, DocumentKeyFollowsTheModificationTime)
{
    CString path;
    path.Format(L"%s\\kv_key_%lu.pdf", static_cast<LPCWSTR>(UserTemp()), ::GetCurrentProcessId());
    WriteFile(path, "%PDF-1.4");
    SetWriteTime(path, 1700000000);
    const CString before = Key(path);
    // The expected text is put together by hand: the path, a dash and the seconds that were just
    // set.
    EXPECT_EQ(before, kv::files::documentKeyDigest(std::wstring(path) + L"-1700000000").c_str());
    // The path is unchanged and only the time moves, by 100 seconds, so a different key can come
    // from nothing else.
    SetWriteTime(path, 1700000100);
    EXPECT_NE(Key(path), before);
    ::DeleteFileW(path);
    // A missing file hashes its path alone; so does a URL.
    EXPECT_EQ(Key(path), kv::files::documentKeyDigest(std::wstring(path)).c_str());
    // The same digest as in the rules test, where a time was passed and dropped; here none is
    // looked up for a URL.
    EXPECT_EQ(Key(L"http://example.com/book.pdf"), L"220C1E78EAE22E8A8A0FE23616DD3C06");
}

TEST(FileUtils, ConfigFolderSkinPathsAndURLs)
{
    // GetConfigFolder takes the last folder name from this global, so it is set before the call.
    g_strCurrentBookKey = L"KaviroTestBook";
    const CString config = GetConfigFolder();
    // 29 characters are the two folder names, 12 and 14 long, and three backslashes. The 15 cut
    // off further down is the book's name with its closing backslash.
    EXPECT_STREQ(config.Right(29), L"\\DorvanConfig\\KaviroTestBook\\") << static_cast<LPCWSTR>(config);
    EXPECT_EQ(config.GetAt(1), L':');
    EXPECT_TRUE(IsFolder(config));
    ::RemoveDirectoryW(config);
    ::RemoveDirectoryW(config.Left(config.GetLength() - 15));  // the shared folder, when empty

    g_strContentFolder = L"C:\\content";
    EXPECT_EQ(MakeSkinPath(L"/skin/logo.png"), L"C:\\content\\skin\\logo.png");

    CString scheme, host, path;
    EXPECT_TRUE(ParseURL(L"http://h:8080/a/b.pdf", scheme, host, path));
    EXPECT_EQ(host, L"h:8080");
    EXPECT_EQ(path, L"/a/b.pdf");
    CString head, tail;
    SplitString(L"name = value", head, tail, L" =");
    EXPECT_EQ(head, L"name");
    EXPECT_EQ(tail, L"value");
    EXPECT_TRUE(IsHttpURL(L"HTTPS://x"));
    EXPECT_FALSE(IsHttpURL(nullptr));
}

TEST(FileUtils, DrawRotatedImageTurnsClockwise)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    // GDI+ has to be running before any of its objects exist. The block below ends before the
    // shutdown, so the bitmaps and Graphics objects are destroyed while the library is still up.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    {
        // A 20x10 image: red left half, blue right half.
        Gdiplus::Bitmap image(20, 10, PixelFormat32bppARGB);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                image.SetPixel(x, y,
                               x < 10 ? Gdiplus::Color(255, 255, 0, 0) : Gdiplus::Color(255, 0, 0, 255));
        struct Case
        {
            int degrees;
            bool redOnTop;  // after the turn into a 10x20 target
        } cases[] = {{90, true}, {450, true}, {270, false}};
        // A quarter turn swaps the sides, so the 20x10 image fills a 10x20 target. Clockwise by 90
        // degrees the left edge moves to the top and brings the red half with it; by 270 it ends
        // at the bottom.
        for (const Case& c : cases) {
            Gdiplus::Bitmap target(10, 20, PixelFormat32bppARGB);
            Gdiplus::Graphics g(&target);
            // Nearest-neighbour sampling doesn't mix colours, so the pixels read back are pure red
            // or pure blue.
            g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
            ASSERT_EQ(DrawRotatedImage(&g, &image, c.degrees, nullptr, 0, 0, 10, 20), 0) << c.degrees;
            Gdiplus::Color top, bottom;
            // Rows 4 and 15 lie well inside the two halves, away from the colour border at row 10.
            target.GetPixel(5, 4, &top);
            target.GetPixel(5, 15, &bottom);
            // One comparison serves both directions: with redOnTop false, the top pixel must not
            // be red.
            EXPECT_EQ(top.GetRed() == 255, c.redOnTop) << c.degrees;
            EXPECT_EQ(bottom.GetBlue() == 255, c.redOnTop) << c.degrees;
        }
        // 360 degrees draws like 0: red stays left; a source rectangle picks the blue half.
        Gdiplus::Bitmap target(20, 10, PixelFormat32bppARGB);
        Gdiplus::Graphics g(&target);
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        ASSERT_EQ(DrawRotatedImage(&g, &image, 360, nullptr, 0, 0, 20, 10), 0);
        Gdiplus::Color left;
        target.GetPixel(3, 5, &left);
        EXPECT_EQ(left.GetRed(), 255);
        // Columns 10 to 20 of the image, stretched over the whole target, so the pixel that was
        // red just before must now be blue.
        const Gdiplus::RectF blueHalf(10, 0, 10, 10);
        ASSERT_EQ(DrawRotatedImage(&g, &image, 0, &blueHalf, 0, 0, 20, 10), 0);
        target.GetPixel(3, 5, &left);
        EXPECT_EQ(left.GetBlue(), 255);

        SetFastRenderingModes(&g);
        EXPECT_EQ(g.GetSmoothingMode(), Gdiplus::SmoothingModeHighSpeed);
        EXPECT_EQ(g.GetPixelOffsetMode(), Gdiplus::PixelOffsetModeHalf);
    }
    Gdiplus::GdiplusShutdown(token);
}
