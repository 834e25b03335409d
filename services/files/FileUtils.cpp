/*
 * Windows side of the file, folder and URL helpers: text arguments become string views, the rules
 * in kv::files decide, and results come back as CString values or through the caller's buffer. The
 * disk work stays here: creating folders, reading a file's write time for its key and emptying a
 * tree. The temporary folder's path is worked out once and kept for the process, and the work
 * folders are built on it. The configuration and skin paths read two globals, which have to be set
 * before those calls.
 */
#include "services/files/FileUtils.h"
#include "services/text/WideCString.h"

#include "platform/mfc/base/AfxApp.h"
#include "services/files/FileRules.h"

#include <algorithm>
#include <gdiplus.h>
#include <string>
#include <vector>

CString g_strContentFolder;
CString g_strCurrentBookKey;

namespace {

// Empty until GetTempFolder has built the path; afterwards that value is returned as it is,
// without looking at the disk again.
CString g_tempFolder;

using kv::services::ToCString;

// Null becomes an empty view, because a wstring_view must not be built from a null pointer. The
// view borrows the text and must not outlive it.
std::wstring_view View(LPCWSTR text)
{
    return text ? std::wstring_view(text) : std::wstring_view();
}

// Makes sure a folder exists at path: a file in the way is deleted first.
void EnsureFolder(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so it is ruled out before the directory bit is
    // tested; otherwise a missing path would pass for a folder.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // An existing folder is kept with its contents. A file loses its attributes before the
        // deletion because DeleteFileW refuses a read-only one.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return;
        ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path);
    }
    ::CreateDirectoryW(path, nullptr);
}

// Works depth first, since RemoveDirectoryW only removes a folder that is already empty. Failures
// are passed over: a locked file stays and keeps its parent folders, while the rest is still
// deleted.
void DeleteBelow(const CString& folder)
{
    CString pattern;
    // On Windows *.* also matches names without a dot.
    pattern.Format(L"%s\\*.*", static_cast<LPCWSTR>(folder));
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // These two entries stand for the folder itself and its parent; following them would
        // recurse without end or climb out of the tree. In a do-while loop, continue still runs
        // FindNextFileW, so the walk moves on.
        if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0)
            continue;
        CString child;
        child.Format(L"%s\\%s", static_cast<LPCWSTR>(folder), data.cFileName);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A linked folder (junction or symbolic link) is unlinked, never entered:
            // emptying a work folder must not delete what a link points to.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                DeleteBelow(child);
            ::RemoveDirectoryW(child);
        } else {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                ::SetFileAttributesW(child, FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(child);
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

}  // namespace

CString GetTempFolder()
{
    if (!g_tempFolder.IsEmpty())
        return g_tempFolder;
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD n = ::GetTempPathW(MAX_PATH, buffer);
    if (n > MAX_PATH)
        n = 0;  // a longer path does not fit; fall back to the current folder
    CString folder(buffer, static_cast<int>(n));
    while (!folder.IsEmpty() &&
           (folder[folder.GetLength() - 1] == L'\\' || folder[folder.GetLength() - 1] == L'/'))
        folder = folder.Left(folder.GetLength() - 1);
    folder += L'\\';
    LPCWSTR appName = AfxGetAppName();
    folder += appName ? appName : L"";
    EnsureFolder(folder);
    g_tempFolder = folder;
    return g_tempFolder;
}

// The result is a folder, not a file. Its suffix depends on nothing but the process and thread
// ids, so asking twice for one name on one thread gives the same folder, with whatever it already
// holds.
CString MakeTempFileName(LPCWSTR name)
{
    CString path = GetTempFolder();
    path += L'\\';
    path += name ? name : L"";
    path += ToCString(kv::files::tempNameSuffix(::GetCurrentProcessId(), ::GetCurrentThreadId()));
    EnsureFolder(path);
    return path;
}

// Writes a digest, not a percent-encoded URL. For a short local path the last write time is hashed
// too, so a changed file gets a new key; when its attributes can't be read, the path alone is
// hashed.
int PercentEncodeURL(LPCWSTR path, LPWSTR out)
{
    const std::wstring_view text = View(path);
    std::optional<int64_t> modified;
    if (kv::files::documentKeyWantsTime(text)) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (::GetFileAttributesExW(std::wstring(text).c_str(), GetFileExInfoStandard, &data)) {
            // The two 32-bit halves are joined into one tick count. The division drops fractions,
            // so two writes within the same second give the same key; 116444736000000000 ticks
            // give second 0.
            ULARGE_INTEGER t;
            t.LowPart = data.ftLastWriteTime.dwLowDateTime;
            t.HighPart = data.ftLastWriteTime.dwHighDateTime;
            // 100-nanosecond ticks since 1601 to seconds since 1970.
            modified = static_cast<int64_t>(t.QuadPart / 10000000ULL) - 11644473600LL;
        }
    }
    const std::wstring key = kv::files::documentKeyDigest(kv::files::documentKeySource(text, modified));
    std::copy(key.begin(), key.end(), out);
    out[key.size()] = L'\0';
    return static_cast<int>(key.size());
}

CString GetConfigFolder()
{
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
    wchar_t drive[_MAX_DRIVE] = {};
    // Just the drive is taken, so C:\Windows yields C:. If the Windows folder can't be read, drive
    // stays empty and the path starts at the root of the current drive.
    if (n > 0 && n <= MAX_PATH)
        _wsplitpath_s(windows, drive, _MAX_DRIVE, nullptr, 0, nullptr, 0, nullptr, 0);
    CString folder = drive;
    // CreateDirectoryW makes one level per call, so the shared folder has to be created before the
    // book's own folder.
    folder += L"\\DorvanConfig\\";
    ::CreateDirectoryW(folder, nullptr);
    folder += g_strCurrentBookKey;
    folder += L'\\';
    ::CreateDirectoryW(folder, nullptr);
    return folder;
}

// The path is checked as written and again as Windows resolves it before anything is deleted. True
// means that the emptying was run, not that every entry could be removed.
bool DeleteFolderTree(LPCWSTR folder)
{
    if (!folder || wcslen(folder) <= 4 || kv::files::isVolumeRoot(folder))
        return false;
    // What the system makes of the path: a relative one, or one with "..", may still end at a
    // root, and emptying a whole drive is never what a caller wants.
    std::vector<wchar_t> full(32768);
    const DWORD n = ::GetFullPathNameW(folder, static_cast<DWORD>(full.size()), full.data(), nullptr);
    // Zero means failure, and a count of at least the buffer size means the path did not fit.
    // Either way the real target is unknown, so nothing is deleted.
    if (n == 0 || n >= full.size() || kv::files::isVolumeRoot(full.data()))
        return false;
    DeleteBelow(folder);
    return true;
}

CString MakeSkinPath(LPCWSTR relativePath)
{
    return ToCString(kv::files::makeSkinPath(View(g_strContentFolder), View(relativePath)));
}

bool ParseURL(LPCWSTR url, CString& scheme, CString& host, CString& path)
{
    std::wstring s, h, p;
    const bool ok = kv::files::parseURL(View(url), s, h, p);
    // All three results are assigned even when ok is false, so the caller gets the parts found so
    // far and no leftovers of its own.
    scheme = ToCString(s);
    host = ToCString(h);
    path = ToCString(p);
    return ok;
}

void SplitString(LPCWSTR text, CString& head, CString& tail, LPCWSTR delimiters)
{
    std::wstring h, t;
    kv::files::splitString(View(text), h, t, View(delimiters));
    head = ToCString(h);
    tail = ToCString(t);
}

bool IsHttpURL(LPCWSTR text)
{
    // Null is answered first because it can't be converted to the view that the rule takes.
    return text && kv::files::isHttpURL(text);
}

// The modes stay set on the Graphics object and so also apply to what is drawn with it later.
void SetFastRenderingModes(Gdiplus::Graphics* graphics)
{
    // Each setter records a failing status as the object's last status.
    graphics->SetSmoothingMode(Gdiplus::SmoothingModeHighSpeed);
    graphics->SetInterpolationMode(Gdiplus::InterpolationModeLowQuality);
    graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
}

int DrawRotatedImage(Gdiplus::Graphics* graphics, Gdiplus::Image* image, int degrees,
                     const Gdiplus::RectF* source, float x, float y, float width, float height)
{
    Gdiplus::RectF src;
    // Without a source rectangle the whole image is used, measured in pixels to match UnitPixel in
    // the draw calls.
    if (source) {
        src = *source;
    } else {
        const UINT w = image->GetWidth();
        const UINT h = image->GetHeight();
        if (image->GetLastStatus() != Gdiplus::Ok)
            return image->GetLastStatus();
        src = Gdiplus::RectF(0, 0, static_cast<float>(w), static_cast<float>(h));
    }
    kv::files::Point corners[3];
    Gdiplus::Status status;
    if (!kv::files::rotatedCorners(degrees, x, y, width, height, corners)) {
        status = graphics->DrawImage(image, Gdiplus::RectF(x, y, width, height), src.X, src.Y, src.Width,
                                     src.Height, Gdiplus::UnitPixel);
    } else {
        // DrawImage maps the source's upper-left, upper-right and lower-left corners to these
        // points, in this order, and derives the fourth. The order therefore carries the rotation.
        Gdiplus::PointF points[3];
        for (int i = 0; i < 3; ++i)
            points[i] = Gdiplus::PointF(corners[i].x, corners[i].y);
        status =
            graphics->DrawImage(image, points, 3, src.X, src.Y, src.Width, src.Height, Gdiplus::UnitPixel);
    }
    return status;
}
