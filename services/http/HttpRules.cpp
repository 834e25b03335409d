/*
 * Holds the rules of HTTP exchanges as functions on texts and numbers, without any network access:
 * targets and cookie keys, cookie lists, form bodies, content ranges, read-ahead and failure
 * texts. A Target gets its scheme lowered and its port settled before baseURL or answerCookieKey
 * makes a key from it, so equal sites give equal keys. mergeCookies runs parseCookies over both
 * texts and formatCookies over the result. multipartParts builds the parts that multipartLength
 * counts, and both need the same boundary. Nothing is remembered between calls.
 */
#include "services/http/HttpRules.h"

#include "services/files/FileRules.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>

namespace kv::http {

namespace {

bool equalsNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

std::wstring_view trimBlanks(std::wstring_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::wstring narrowToWide(std::string_view s)
{
    std::wstring out;
    out.reserve(s.size());
    // Going through unsigned char maps bytes above 127 to 0x80-0xFF; a signed char would be
    // extended to a wrong wide value.
    for (char c : s)
        out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

bool isDefaultPort(const Target& target)
{
    return target.port == (target.secure ? 443 : 80);
}

// A host that is empty or holds a path separator ("http:///x") names no server.
bool validHost(std::wstring_view host)
{
    return !host.empty() && host.find_first_of(L"/\\") == std::wstring_view::npos;
}

// Schemes are case-insensitive: "HTTP://" names the same server as "http://".
bool validScheme(std::wstring_view scheme)
{
    return equalsNoCase(scheme, L"http") || equalsNoCase(scheme, L"https");
}

// The scheme in lower case, so that cookie keys and base URLs made from it match whatever
// case the URL was written in.
void lowerScheme(Target& target)
{
    for (wchar_t& c : target.scheme)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

}  // namespace

// Moves a port written in the host into target.port: "h:8080" becomes host "h" and port 8080,
// overriding the port set before. Without a colon the port stays as it was, and 0 turns into the
// scheme's default, as it does for "h:". It reads target.secure, so that must be set first. False
// means the port is out of range.
bool settlePort(Target& target)
{
    // Starting at 1 leaves a leading colon in place, so the host cannot be cut down to nothing
    // here.
    const size_t colon = target.host.find(L':', 1);
    if (colon != std::wstring::npos && !target.host.empty()) {
        long long port = 0;
        for (size_t i = colon + 1; i < target.host.size() && iswdigit(static_cast<wint_t>(target.host[i]));
             ++i) {
            port = port * 10 + (target.host[i] - L'0');
            if (port > 65535) {
                // Later digits are multiplied in and clamped again, so a number of any length ends
                // at 65536 and fails the range test below.
                port = 65536;  // keep it out of range, without overflowing
            }
        }
        target.host.erase(colon);
        target.port = static_cast<int>(port);
    }
    if (target.port == 0)
        target.port = target.secure ? 443 : 80;
    return target.port > 0 && target.port <= 65535;
}

// Fills the target from nothing and then judges it, so the target holds the parsed parts even when
// the result is false. The order matters: the lowered scheme decides secure, and secure decides
// the default port.
bool parseRequestURL(std::wstring_view url, Target& target)
{
    target = Target();
    kv::files::parseURL(url, target.scheme, target.host, target.path);
    lowerScheme(target);
    target.secure = equalsNoCase(target.scheme, L"https");
    const bool portOk = settlePort(target);
    // The request needs a path from the root: an empty path becomes "/" and "?a=1" becomes
    // "/?a=1".
    if (target.path.empty() || target.path[0] != L'/')
        target.path.insert(0, 1, L'/');
    return portOk && validHost(target.host) && validScheme(target.scheme);
}

std::wstring baseURL(const Target& target)
{
    std::wstring url = target.secure ? L"https://" : L"http://";
    url += target.host;
    if (!isDefaultPort(target))
        url += L":" + std::to_wstring(target.port);
    url += L"/";
    return url;
}

// The port and secure arguments are starting values. A full URL replaces the scheme, and a port
// written in the host replaces the port argument. With 0 and no written port the default applies.
Target formTarget(const wchar_t* url, int port, bool secure)
{
    Target target;
    target.scheme = secure ? L"https" : L"http";
    target.host = url ? url : L"";
    target.port = port;
    if (url && (startsWithNoCase(url, L"http://") || startsWithNoCase(url, L"https://")))
        kv::files::parseURL(url, target.scheme, target.host, target.path);
    lowerScheme(target);
    target.secure = equalsNoCase(target.scheme, L"https");
    // The result is not needed here: a port out of range stays in the target, and retargetForm
    // refuses it when called with null.
    settlePort(target);
    return target;
}

// Handles three kinds of input. Null only checks the present target, a full URL replaces scheme,
// host and path, and any other text becomes the path on the same host and port. The target is
// changed even when the result is false, which lets invalidFormURLText show the refused parts.
bool retargetForm(const wchar_t* url, Target& target)
{
    if (url) {
        if (startsWithNoCase(url, L"http://") || startsWithNoCase(url, L"https://")) {
            kv::files::parseURL(url, target.scheme, target.host, target.path);
            lowerScheme(target);
            target.port = 0;
        } else {
            target.path = url;
        }
        target.secure = equalsNoCase(target.scheme, L"https");
    }
    const bool portOk = url ? settlePort(target) : target.port > 0 && target.port <= 65535;
    if (target.path.empty() || target.path[0] != L'/')
        target.path.insert(0, 1, L'/');
    return portOk && validScheme(target.scheme) && validHost(target.host);
}

std::wstring invalidFormURLText(const Target& target)
{
    return L"ERROR: Invalid URL(" + target.scheme + L"://" + target.host + L":" +
           std::to_wstring(target.port) + target.path + L")";
}

// Adds no slash of its own because the cookie path brings one. With the path "/" the key equals
// the baseURL text of the same target, so cookies from answers and cookies stored for requests
// meet under one key.
std::wstring answerCookieKey(const Target& target, std::wstring_view cookiePath)
{
    std::wstring key = target.scheme + L"://" + target.host;
    if (!isDefaultPort(target))
        key += L":" + std::to_wstring(target.port);
    key += cookiePath;
    return key;
}

// Adds to the list it is given, which is what makes merging possible. A repeated name keeps its
// place and takes the later value: "a=1; b=2; a=3" leaves a=3, b=2 and returns 3, since every
// named part is counted. Names are compared with case.
int parseCookies(std::wstring_view text, CookieList& cookies)
{
    int stored = 0;
    while (true) {
        const size_t semi = text.find(L';');
        const std::wstring_view part = trimBlanks(text.substr(0, semi));
        // Only the first separator splits, so "k=x=y" gives the name "k" and the value "x=y". A
        // part without a separator is a name with an empty value.
        const size_t split = part.find_first_of(L"= ");
        const std::wstring_view name = trimBlanks(part.substr(0, split));
        std::wstring_view value =
            split == std::wstring_view::npos ? std::wstring_view() : trimBlanks(part.substr(split + 1));
        // "a = 1" splits at the blank; its "=" belongs to neither side.
        if (split != std::wstring_view::npos && part[split] == L' ' && !value.empty() && value[0] == L'=')
            value = trimBlanks(value.substr(1));
        if (!name.empty()) {
            bool replaced = false;
            for (auto& cookie : cookies) {
                if (cookie.first == name) {
                    cookie.second.assign(value);
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                cookies.emplace_back(std::wstring(name), std::wstring(value));
            ++stored;
        }
        if (semi == std::wstring_view::npos)
            break;
        text.remove_prefix(semi + 1);
    }
    return stored;
}

bool isPathCookie(std::wstring_view name)
{
    return equalsNoCase(name, L"path");
}

// Joins in list order. The "path" entry is dropped and a fixed one added at the end, so a text
// that is parsed and formatted again and again does not collect several paths.
std::wstring formatCookies(const CookieList& cookies)
{
    std::wstring text;
    for (const auto& cookie : cookies) {
        if (isPathCookie(cookie.first))
            continue;
        if (!text.empty())
            text += L"; ";
        text += cookie.first + L"=" + cookie.second;
    }
    const size_t first = text.find_first_not_of(L"; \t");
    // Without any cookie the result is empty, not a lone "; path=/".
    if (first == std::wstring::npos)
        return std::wstring();
    text.erase(0, first);
    // Cannot miss: the search above has already found a character to keep.
    text.erase(text.find_last_not_of(L"; \t") + 1);
    return text + L"; path=/";
}

std::wstring cookieValue(const CookieList& cookies, std::wstring_view name)
{
    for (const auto& cookie : cookies) {
        if (cookie.first == name)
            return cookie.second;
    }
    return std::wstring();
}

// The old text is parsed first, so its cookies keep their places and the new values win. "a=1;
// b=2; path=/" merged with "b=3; c=4" gives "a=1; b=3; c=4; path=/" and a kept count of 3.
std::wstring mergeCookies(std::wstring_view old, std::wstring_view text, int* kept)
{
    CookieList cookies;
    parseCookies(old, cookies);
    parseCookies(text, cookies);
    int count = 0;
    for (const auto& cookie : cookies) {
        if (!isPathCookie(cookie.first))
            ++count;
    }
    if (kept)
        *kept = count;
    return formatCookies(cookies);
}

// Extends a query that is already there: "/p" with "a=1" gives "/p?a=1", and "/p?x=2" gives
// "/p?x=2&a=1".
std::wstring appendQuery(std::wstring_view path, std::string_view encoded)
{
    std::wstring out(path);
    if (encoded.empty())
        return out;
    out += out.find(L'?') == std::wstring::npos ? L'?' : L'&';
    out += narrowToWide(encoded);
    return out;
}

bool isControlName(std::string_view name)
{
    return name.find_first_of(":=?") != std::string_view::npos;
}

bool isFileFieldName(std::string_view name)
{
    return !name.empty() && name[0] == '&';
}

// Works on bytes, not characters, so a multi-byte character becomes several escapes. A blank
// becomes "%20" and not "+": "a b&" gives "a%20b%26".
std::string urlEncode(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Must be unsigned: a negative char would give a negative index into hex.
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '*' || c == '-' || c == '.' || c == '_';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string fileNamePart(std::string_view path)
{
    const size_t sep = path.find_last_of("/\\");
    // A path that ends in a separator has no name after it and is returned whole.
    if (sep == std::string_view::npos || sep + 1 == path.size())
        return std::string(path);
    return std::string(path.substr(sep + 1));
}

std::string defaultMimeType(std::string_view path)
{
    const size_t sep = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    std::string type = "application/vnd";
    // The dot must follow the last separator: "C:\my.dir\file" has no extension, while "a.tar.gz"
    // gives "application/vnd.gz".
    if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep))
        type += path.substr(dot);
    return type;
}

std::string urlEncodedBody(const std::vector<Field>& fields)
{
    std::string body;
    for (const Field& field : fields) {
        // Skips control entries and file fields; the "&" is looked for anywhere in the name, not
        // just at its front.
        if (field.name.find_first_of("&:=?") != std::string_view::npos)
            continue;
        // Tests the body and not the position, so skipped fields at the front leave no stray "&".
        if (!body.empty())
            body += '&';
        body += urlEncode(field.name) + "=" + urlEncode(field.value);
    }
    return body;
}

// Joins the table's address as 16 upper-case hex digits and the time in lower-case hex: address
// 0x1A2B and time 0x5F give "0000000000001A2B5f". At most 24 characters, so the buffer suffices.
std::string multipartBoundary(const void* table, uint32_t time)
{
    char text[40];
    std::snprintf(text, sizeof text, "%016llX%x",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(table)), time);
    return text;
}

std::string multipartContentType(std::string_view boundary)
{
    return "multipart/form-data; boundary=---------------------------" + std::string(boundary);
}

// The line opens with two dashes more than the boundary announced by multipartContentType, as
// multipart delimiters require; the blank line at the end separates the header from the value.
std::string fieldPartHeader(std::string_view boundary, std::string_view name)
{
    return "-----------------------------" + std::string(boundary) +
           "\r\nContent-Disposition: form-data; name=\"" + std::string(name) + "\"\r\n\r\n";
}

std::string filePartHeader(std::string_view boundary, std::string_view name, std::string_view fileName,
                           std::string_view mimeType)
{
    return "-----------------------------" + std::string(boundary) +
           "\r\nContent-Disposition: form-data; name=\"" + std::string(name) + "\"; filename=\"" +
           std::string(fileName) + "\"\r\nContent-Type: " + std::string(mimeType) + "\r\n\r\n";
}

std::string closingLine(std::string_view boundary)
{
    return "-----------------------------" + std::string(boundary) + "--\r\n";
}

std::vector<BodyPart> multipartParts(std::string_view boundary, const std::vector<Field>& fields,
                                     FileSizeFunction fileSize, MimeTypeFunction mimeType)
{
    std::vector<BodyPart> parts;
    for (const Field& field : fields) {
        if (isControlName(field.name))
            continue;
        BodyPart part;
        if (isFileFieldName(field.name)) {
            part.isFile = true;
            part.filePath.assign(field.value);
            // The size is kept in the part because it goes into the announced length and is later
            // passed to SendFile. Without a size function every file field counts as empty and is
            // left out.
            part.fileSize = fileSize ? fileSize(part.filePath) : 0;
            if (part.fileSize <= 0)
                continue;  // a missing or empty file contributes nothing
            const std::string type = mimeType ? mimeType(part.filePath) : defaultMimeType(part.filePath);
            // The "&" mark is cut off, so "&doc" is sent as "doc", and only the last part of the
            // path goes to the server.
            part.header = filePartHeader(boundary, field.name.substr(1), fileNamePart(part.filePath), type);
        } else {
            part.header = fieldPartHeader(boundary, field.name);
            part.value.assign(field.value);
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

// Must count just what HttpPostData::WriteMultipart sends: a 100-byte header with a 5-byte value
// counts 107, the last 2 being the line break after the part. The closing line is added once.
long long multipartLength(std::string_view boundary, const std::vector<BodyPart>& parts)
{
    long long total = 0;
    for (const BodyPart& part : parts)
        total += static_cast<long long>(part.header.size()) +
                 (part.isFile ? part.fileSize : static_cast<long long>(part.value.size())) + 2;
    return total + static_cast<long long>(closingLine(boundary).size());
}

// Broken connections and the general failure -1 are worth another try; a cancel (-5) or a timeout
// (12002) is not.
bool rangeReadIsRetried(int errorCode)
{
    return errorCode == -1 || errorCode == 12030 || errorCode == 12031;
}

// The smaller of the two sizes, so 65536 wanted from an answer of 1000 bytes gives 1000. An
// unknown length or nothing wanted gives 0.
long long rangeReadLimit(long long want, long long contentLength)
{
    if (contentLength <= 0 || want <= 0)
        return 0;
    return want < contentLength ? want : contentLength;
}

bool contentRangeStartsAt(std::wstring_view contentRange, long long start)
{
    contentRange = trimBlanks(contentRange);
    // A missing header is accepted; one that is present but unreadable is refused below.
    if (contentRange.empty())
        return true;
    if (!startsWithNoCase(contentRange, L"bytes"))
        return false;
    contentRange.remove_prefix(5);
    contentRange = trimBlanks(contentRange);
    long long first = 0;
    size_t i = 0;
    // Eighteen digits fit a long long. A longer number stops the loop on a digit instead of the
    // "-", so it is refused.
    for (; i < contentRange.size() && iswdigit(static_cast<wint_t>(contentRange[i])) && i < 18; ++i)
        first = first * 10 + (contentRange[i] - L'0');
    return i > 0 && i < contentRange.size() && contentRange[i] == L'-' && first == start;
}

namespace {

// Decimal digits at the front of text (at most 15, so below 2^53), taken off it; -1 for none or
// too many.
long long takeNumber(std::wstring_view& text)
{
    long long value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // Reached only when a sixteenth digit follows; the text is then left unshortened.
        if (i == 15)
            return -1;
        value = value * 10 + (text[i] - L'0');
    }
    if (i == 0)
        return -1;
    text.remove_prefix(i);
    return value;
}

}  // namespace

// Reads "bytes 0-99/1000" as 0, 99 and 1000, and a total of "*" as -1. The range is written only
// after the whole text has passed, so a refused header leaves the caller's values alone.
bool parseContentRange(std::wstring_view contentRange, ContentRange& range)
{
    contentRange = trimBlanks(contentRange);
    if (!startsWithNoCase(contentRange, L"bytes"))
        return false;
    contentRange.remove_prefix(5);
    contentRange = trimBlanks(contentRange);
    const long long first = takeNumber(contentRange);
    if (first < 0 || contentRange.empty() || contentRange[0] != L'-')
        return false;
    contentRange.remove_prefix(1);
    const long long last = takeNumber(contentRange);
    // Since first is at least 0, this comparison also catches the -1 of an unreadable number.
    if (last < first || contentRange.empty() || contentRange[0] != L'/')
        return false;
    contentRange.remove_prefix(1);
    long long total = -1;
    if (contentRange == L"*") {
        contentRange.remove_prefix(1);
    } else {
        total = takeNumber(contentRange);
        // The last position is inclusive, so bytes 0-99 need a total of at least 100. The test
        // covers -1 as well.
        if (total <= last)
            return false;
    }
    if (!contentRange.empty())
        return false;
    range.first = first;
    range.last = last;
    range.total = total;
    return true;
}

long long blockCount(long long length, int blockSize)
{
    if (length <= 0 || blockSize <= 0)
        return 0;
    // Rounds up so a part block at the end counts: 1000 bytes in blocks of 512 make 2.
    return (length + blockSize - 1) / blockSize;
}

// Returns the position just past the last byte to read. With 4096-byte blocks, an ask for 8192 to
// 12288 grows to 20480 when blocks 3 and 4 are not held, block 5 is, and the limit lies further
// on. Asks that do not qualify come back with their own end.
int readAheadEnd(int offset, int length, int fileLength, int blockSize,
                 const std::function<bool(int)>& hasBlock)
{
    // Added as 64-bit, since offset plus length may not fit an int.
    const long long asked = static_cast<long long>(offset) + length;
    // Only an ask of one block: a larger one knows its extent (a page's group of objects).
    if (offset < 0 || length <= 0 || blockSize <= 0 || length > blockSize || asked >= fileLength)
        return static_cast<int>(asked);
    const long long limit = std::min<long long>(fileLength, static_cast<long long>(offset) + kReadAheadBytes);
    // Only from a block boundary: a part block would be stored with bytes it does not have.
    if (asked % blockSize != 0)
        return static_cast<int>(asked);
    long long end = asked;
    // Stops at the first block already held, so the read stays in one piece and does not fetch
    // that block again.
    while (end < limit && !hasBlock(static_cast<int>(end / blockSize)))
        end += blockSize;
    // The steps are whole blocks and may pass the end of the file; a short last block is allowed
    // only there.
    if (end >= fileLength)
        return fileLength;
    // Otherwise the answer stops at a block boundary within the read-ahead.
    if (end > limit)
        end = limit;
    end -= end % blockSize;
    // Read-ahead may only lengthen a read, so the result does not fall below what was asked for.
    return static_cast<int>(end < asked ? asked : end);
}

// The part done is rounded down and the total up, so the percentage is not overstated: 2560 of
// 10000 bytes gives 2 of 10 KB and 20 percent. A total of 0 or -1 gives 0 percent instead of a
// division by zero.
DownloadFigures downloadFigures(long long done, long long total)
{
    DownloadFigures figures;
    figures.kbDone = static_cast<long>(done / 1024);
    figures.kbTotal = static_cast<long>((total + 1023) / 1024);
    figures.percent = figures.kbTotal > 0
                          ? static_cast<int>(static_cast<long long>(figures.kbDone) * 100 / figures.kbTotal)
                          : 0;
    return figures;
}

std::wstring httpFailureText(int statusCode, std::wstring_view statusText, int errorCode,
                             std::wstring_view errorText)
{
    int code = errorCode;
    std::wstring reason;
    // A refusal by the server outranks any library error, so a 404 without a status text reads
    // "HTTP Error:(404) Not Found".
    if (statusCode >= 400) {
        code = statusCode;
        reason = statusText;
        if (reason.empty())
            reason = statusCode == 404 ? L"Not Found" : L"The server refused the request";
    } else {
        switch (errorCode) {
        case 12029:  // ERROR_INTERNET_CANNOT_CONNECT
        case 10061:  // the socket's WSAECONNREFUSED, which some libraries pass on
            reason = L"The server refused the connection or cannot be reached";
            break;
        case 12007:  // ERROR_INTERNET_NAME_NOT_RESOLVED
            reason = L"The server's name was not found";
            break;
        case 12002:  // ERROR_INTERNET_TIMEOUT
        case 10060:  // WSAETIMEDOUT
            reason = L"The server stopped answering (timed out)";
            break;
        case 12030:  // ERROR_INTERNET_CONNECTION_ABORTED
        case 12031:  // ERROR_INTERNET_CONNECTION_RESET
        case 10054:  // WSAECONNRESET
            reason = L"The server broke the connection";
            break;
        case -5:
            reason = L"Cancelled";
            break;
        default:
            reason = errorText;
            break;
        }
        // Replaces whatever the switch chose for 0. A -1 that comes with a text keeps that text,
        // and only a bare -1 is treated as an answer cut short.
        if (errorCode == 0 || (errorCode == -1 && errorText.empty())) {
            // No library error: the answer came and then ended before the whole file.
            code = statusCode;
            reason = L"The server ended the answer before the whole file came";
        } else if (reason.empty()) {
            // Unknown codes without a text still give a readable line that names the number.
            reason = L"Internet error " + std::to_wstring(errorCode);
        }
    }
    return L"HTTP Error:(" + std::to_wstring(code) + L") " + reason;
}

}  // namespace kv::http
