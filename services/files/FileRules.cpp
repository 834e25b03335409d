/*
 * Answers small questions about paths, URLs, keys and image placement purely from the arguments,
 * with no state kept between calls and no file opened here. A document key takes two steps:
 * documentKeySource builds a text from the path and, where documentKeyWantsTime allows it, the
 * modification time, and documentKeyDigest turns a text into hex. The URL test decides whether a
 * time counts at all. The remaining functions stand alone and can be called in any order.
 */
#include "services/files/FileRules.h"

#include "engine/core/crypto/Md5.h"

#include <cstdio>
#include <vector>

namespace kv::files {

namespace {
// Only the text is folded, and only A to Z, so the prefix must be passed in lower case or it can
// never match.
bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}
}  // namespace

bool isHttpURL(std::wstring_view text)
{
    return startsWithNoCase(text, L"http://") || startsWithNoCase(text, L"https://");
}

bool documentKeyWantsTime(std::wstring_view path)
{
    return !isHttpURL(path) && path.size() < kDocumentKeyMaxLocalPath;
}

std::wstring documentKeySource(std::wstring_view path, std::optional<int64_t> modified)
{
    // The path is cut before the time is added, so a long path cannot push the time out of the
    // key; the length rule below still looks at the uncut path.
    std::wstring text(path.substr(0, kDocumentKeyMaxChars));
    if (modified && documentKeyWantsTime(path)) {
        // Keeps the low 32 bits and reads them as signed, so 2147483648 gives "--2147483648": one
        // dash as separator, one as sign. Changing the width or the sign would change existing
        // keys.
        const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*modified)));
        text += L"-" + std::to_wstring(low);
    }
    return text;
}

std::wstring documentKeyDigest(std::wstring_view text)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (wchar_t c : text) {
        // UTF-16 code units; a wider wchar_t (native builds) outside the BMP is cut.
        const uint32_t unit = static_cast<uint32_t>(c) & 0xFFFFu;
        // Low byte first, so "A" is hashed as 41 00 whatever the machine's byte order.
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    uint8_t digest[16];
    md5Digest(bytes.data(), static_cast<int>(bytes.size()), digest);
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring key;
    for (uint8_t b : digest) {
        key += hex[b >> 4];
        key += hex[b & 15];
    }
    return key;
}

bool parseURL(std::wstring_view url, std::wstring& scheme, std::wstring& host, std::wstring& path)
{
    scheme.clear();
    host.clear();
    path.clear();
    const size_t sep = url.find(L"://");
    if (sep == std::wstring_view::npos || sep == 0)
        return false;
    scheme.assign(url.substr(0, sep));
    const std::wstring_view rest = url.substr(sep + 3);
    host.assign(rest);
    if (rest.empty())
        return false;
    const size_t slash = rest.find(L'/');
    if (slash == std::wstring_view::npos || slash == 0)
        return false;
    host.assign(rest.substr(0, slash));
    path.assign(rest.substr(slash));
    return true;
}

// Splits at the first delimiter and drops further ones from the start of the tail: "a,,b" with ","
// gives "a" and "b". The text must not view head's own buffer, because head is overwritten before
// the tail is read.
void splitString(std::wstring_view text, std::wstring& head, std::wstring& tail, std::wstring_view delimiters)
{
    const size_t i = text.find_first_of(delimiters);
    if (i == std::wstring_view::npos) {
        head.assign(text);
        tail.clear();
    } else {
        head.assign(text.substr(0, i));
        tail.assign(text.substr(i + 1));
    }
    const size_t lastKept = head.find_last_not_of(delimiters);
    head.erase(lastKept == std::wstring::npos ? 0 : lastKept + 1);
    tail.erase(0, std::min(tail.find_first_not_of(delimiters), tail.size()));
}

std::wstring makeSkinPath(std::wstring_view contentFolder, std::wstring_view relative)
{
    // No separator is inserted, so one of the two parts has to supply it.
    std::wstring result(contentFolder);
    for (wchar_t c : relative)
        result += c == L'/' ? L'\\' : c;
    return result;
}

std::wstring tempNameSuffix(uint32_t processId, uint32_t threadId)
{
    // Needs 18 characters with the terminator: a dash and two padded groups of eight digits.
    char text[24];
    std::snprintf(text, sizeof text, "-%08X%08x", processId, threadId);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// Returns false for whole turns and leaves corners untouched, so the caller must handle the
// unrotated case itself.
bool rotatedCorners(int degrees, float x, float y, float width, float height, Point corners[3])
{
    if (degrees % 360 == 0)
        return false;
    // Brings negative angles into 0 to 3: -90 gives -1, then 3.
    const int k = ((degrees / 90) % 4 + 4) % 4;
    const Point ul{x, y}, ur{x + width, y}, ll{x, y + height}, lr{x + width, y + height};
    // Each row names where the image's upper left, upper right and lower left corners land. For 90
    // degrees, {1, 3, 0} sends them to the upper right, lower right and upper left, a clockwise
    // turn with y pointing down.
    static const int order[4][3] = {{0, 1, 2}, {1, 3, 0}, {3, 2, 1}, {2, 0, 3}};
    const Point all[4] = {ul, ur, ll, lr};
    for (int i = 0; i < 3; ++i)
        corners[i] = all[order[k][i]];
    return true;
}

bool isVolumeRoot(std::wstring_view path)
{
    std::wstring p(path);
    for (wchar_t& c : p)
        if (c == L'/')
            c = L'\\';
    // The device prefixes: "\\?\C:\..." and "\\.\C:" name the drive, "\\?\UNC\server\share"
    // the share.
    bool unc = false;
    // Tested before the plain share prefix, since device paths begin with two backslashes as well.
    if (p.rfind(L"\\\\?\\", 0) == 0 || p.rfind(L"\\\\.\\", 0) == 0) {
        p.erase(0, 4);
        if (p.size() >= 3 && (p[0] == L'U' || p[0] == L'u') && (p[1] == L'N' || p[1] == L'n') &&
            (p[2] == L'C' || p[2] == L'c') && (p.size() == 3 || p[3] == L'\\')) {
            p.erase(0, 3);
            unc = true;
        }
    } else if (p.rfind(L"\\\\", 0) == 0) {
        unc = true;
    }
    // The components, with "." dropped and ".." taking one back (never above the root).
    std::vector<std::wstring> parts;
    size_t i = 0;
    while (i <= p.size()) {
        size_t end = p.find(L'\\', i);
        if (end == std::wstring::npos)
            end = p.size();
        std::wstring part = p.substr(i, end - i);
        if (part == L"..") {
            // The drive or the server and share stay.
            size_t keep = unc ? 2 : (!parts.empty() && parts[0].size() == 2 && parts[0][1] == L':' ? 1 : 0);
            if (parts.size() > keep)
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        i = end + 1;
    }
    // A server alone or a server with its share counts as a root; "\\server\share\dir\.." does
    // too, as the ".." removes "dir".
    if (unc)
        return parts.size() <= 2;
    if (parts.empty())
        return true;  // "", "\\", "."
    return parts.size() == 1 && parts[0].size() == 2 && parts[0][1] == L':';
}

}  // namespace kv::files
