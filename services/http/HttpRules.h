// The platform-free rules of the HTTP client: reading request and form targets, base URLs
// and cookie-jar keys, cookie texts, query strings, url-encoded and multipart body texts,
// and the bookkeeping of ranged reads and whole-file downloads. Request, CHttpForm,
// HttpPostData and HttpStream call these; the native tests check them directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::http {

// Where a request goes. The path carries the query.
struct Target
{
    std::wstring scheme;
    std::wstring host;
    std::wstring path;
    int port = 0;
    bool secure = false;
};

// Moves a decimal port written after a ":" past the host's first character out of the host
// (digits up to the first other character; none means 0), then turns a port of 0 into the
// scheme's default (443 when secure, else 80). False for a port beyond 65535, which the
// connection could only reach cut to 16 bits.
bool settlePort(Target& target);

// The target of Request::Open: the URL split at "://" and the first "/", the secure flag
// for "https" in any case, the port settled, "/" put in front of a path without one. False
// when the host or path is empty, the port is out of range or the scheme is not exactly
// "http" or "https".
bool parseRequestURL(std::wstring_view url, Target& target);

// "https://host:port/", "https://host/" on 443, "http://host:port/", "http://host/" on 80.
std::wstring baseURL(const Target& target);

// The target of a new form: the URL when it starts with "http://" or "https://" (any case),
// else the URL taken as the host, with the given port and secure flag.
Target formTarget(const wchar_t* url, int port, bool secure);

// Re-aims a form: a URL with an HTTP scheme replaces scheme, host and path (port back to 0),
// any other URL becomes the path; without a URL the target stays. Answers whether the
// target is valid: scheme exactly "http" or "https", host and path not empty, port in range.
bool retargetForm(const wchar_t* url, Target& target);

// "ERROR: Invalid URL(scheme://host:port/path)".
std::wstring invalidFormURLText(const Target& target);

// The jar key of cookies that came with an answer: "scheme://host" + the cookie's path, with
// ":port" after the host when the port is not the scheme's default.
std::wstring answerCookieKey(const Target& target, std::wstring_view cookiePath);

// Cookie texts: "name=value" parts joined by "; ". The list keeps the order in which names
// were first stored; a later value replaces an earlier one of the same name.
using CookieList = std::vector<std::pair<std::wstring, std::wstring>>;
// Splits at ";", trims blanks, splits each part at its first "=" or blank and stores the
// parts with a non-empty name. The number of parts stored.
int parseCookies(std::wstring_view text, CookieList& cookies);
// name=value for every cookie but "path" (any case), joined by "; ", with "; path=/" after
// them when there is any.
std::wstring formatCookies(const CookieList& cookies);
// The value of the cookie named `name` (exactly); empty when there is none.
std::wstring cookieValue(const CookieList& cookies, std::wstring_view name);
bool isPathCookie(std::wstring_view name);
// The jar's text for a site after new cookies arrived: the old text's cookies, then the new
// ones replacing equal names. kept receives the number of cookies held (the path not counted).
std::wstring mergeCookies(std::wstring_view old, std::wstring_view text, int* kept);

// The path with the url-encoded fields appended after "?", or after "&" when the path has a
// query already; unchanged for an empty text.
std::wstring appendQuery(std::wstring_view path, std::string_view encoded);

// Field names: control entries (":", "=" or "?" in the name) are never sent as fields; a
// name that starts with "&" names a file to upload.
bool isControlName(std::string_view name);
bool isFileFieldName(std::string_view name);

// Letters, digits, "*", "-", "." and "_" stay; every other byte becomes %XX (upper case).
std::string urlEncode(std::string_view text);
// The part after the last "/" or "\"; the whole text when there is none or it ends the text.
std::string fileNamePart(std::string_view path);
// "application/vnd" followed by the path's extension with its dot (nothing without one).
std::string defaultMimeType(std::string_view path);

struct Field
{
    std::string_view name;
    std::string_view value;
};
// name=value pairs joined by "&", both url-encoded, skipping names that contain "&", ":",
// "=" or "?".
std::string urlEncodedBody(const std::vector<Field>& fields);

// Multipart texts. The boundary identifier is the address (16 hexadecimal digits) and the
// low 32 bits of the time; the delimiter lines carry two dashes more than the content type.
std::string multipartBoundary(const void* table, uint32_t time);
std::string multipartContentType(std::string_view boundary);
std::string fieldPartHeader(std::string_view boundary, std::string_view name);
std::string filePartHeader(std::string_view boundary, std::string_view name, std::string_view fileName,
                           std::string_view mimeType);
std::string closingLine(std::string_view boundary);

// The parts of a multipart body in field order: control entries are left out, a file field
// (its value the file's path) is sent only when its file holds bytes.
struct BodyPart
{
    std::string header;    // the delimiter line, the part's header lines and the empty line
    std::string value;     // a field's bytes
    std::string filePath;  // a file field's file, whose bytes follow the header
    long long fileSize = 0;
    bool isFile = false;
};
using FileSizeFunction = long long (*)(const std::string& path);
using MimeTypeFunction = std::string (*)(const std::string& path);
std::vector<BodyPart> multipartParts(std::string_view boundary, const std::vector<Field>& fields,
                                     FileSizeFunction fileSize, MimeTypeFunction mimeType);
// The bytes the parts and the closing line make: each part's header, its value or file and
// "\r\n".
long long multipartLength(std::string_view boundary, const std::vector<BodyPart>& parts);

// Ranged reads and the whole-file download.
constexpr int kBlockSize = 32768;      // bytes of one cache block and one download read
constexpr int kMemoryBlocks = 320;     // blocks kept in memory: 10 MB
constexpr int kReadPiece = 4096;       // bytes asked of the connection at a time
constexpr int kDownloadDelayMs = 500;  // the first page is read before the download starts

// How many bytes a ranged read of `want` bytes may take from an answer that announces
// `contentLength`: none when that is 0 or less, else the smaller of the two.
long long rangeReadLimit(long long want, long long contentLength);
// Whether a Content-Range value ("bytes first-last/total") starts at `start`. An empty
// value passes (the status and the length decide then).
bool contentRangeStartsAt(std::wstring_view contentRange, long long start);
// A Content-Range value "bytes first-last/total" read whole: false unless it has that form with
// first <= last and every number below 2^53; total is -1 when the value gives "*" (unknown).
struct ContentRange
{
    long long first = 0;
    long long last = 0;
    long long total = -1;
};
bool parseContentRange(std::wstring_view contentRange, ContentRange& range);
// Blocks of blockSize needed for length bytes.
long long blockCount(long long length, int blockSize);
// Whether a ranged read that failed with `errorCode` is asked once more before the document
// is given up: an answer cut short (-1) or a connection aborted or reset (12030, 12031) is
// often a passing fault of the network. Refusals, time-outs and unreachable servers are not.
bool rangeReadIsRetried(int errorCode);
constexpr int kRetryPauseMs = 100;  // the wait before the second try

// Where a ranged fetch of [offset, offset + length) ends once it reads ahead. The engine asks
// for one block at a time as it reads on, and each ask would be a request of its own, a round
// trip each; the blocks after the asked one that are still missing (up to the first one
// present) come in the same answer, up to kReadAheadBytes from offset and never past the file.
// An ask of several blocks (a page's group, whose extent is known) is fetched as asked.
constexpr int kReadAheadBytes = 262144;
int readAheadEnd(int offset, int length, int fileLength, int blockSize,
                 const std::function<bool(int)>& hasBlock);

// The figures of the download progress text: percent of kilobytes, kilobytes done (rounded
// down) and the total in kilobytes (rounded up).
struct DownloadFigures
{
    int percent;
    long kbDone;
    long kbTotal;
};
DownloadFigures downloadFigures(long long done, long long total);

// The text shown when a document could not be fetched: "HTTP Error:(N) reason". A server that
// answered with an error status gives that status and its text; otherwise the internet
// library's error number, with the reason in words for the failures a reader meets (the server
// refused or cannot be reached, its name is unknown, it stopped answering), since the library's
// own text may be missing and "-1" tells nobody anything. A body cut short with no library
// error says so.
std::wstring httpFailureText(int statusCode, std::wstring_view statusText, int errorCode,
                             std::wstring_view errorText);

}  // namespace kv::http
