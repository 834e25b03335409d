#include "services/http/HttpRules.h"

#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace kv::http;

TEST(HttpRules, RequestTargets)
{
    struct Case
    {
        const wchar_t* url;
        bool valid;
        const wchar_t* host;
        int port;
        const wchar_t* path;
        bool secure;
        const wchar_t* base;
    } cases[] = {
        {L"http://h/a?x=1", true, L"h", 80, L"/a?x=1", false, L"http://h/"},
        {L"https://h/", true, L"h", 443, L"/", true, L"https://h/"},
        {L"https://h:8443/b", true, L"h", 8443, L"/b", true, L"https://h:8443/"},
        {L"http://h:8080", true, L"h", 8080, L"/", false, L"http://h:8080/"},
        {L"http://h:0/", true, L"h", 80, L"/", false, L"http://h/"},
        {L"http://h:/", true, L"h", 80, L"/", false, L"http://h/"},
        {L"http://h:443/", true, L"h", 443, L"/", false, L"http://h:443/"},
        // Schemes are case-insensitive, and the base URL (the cookies' key) is the same.
        {L"HTTP://h/", true, L"h", 80, L"/", false, L"http://h/"},
        {L"HTTPS://h/", true, L"h", 443, L"/", true, L"https://h/"},
        {L"Http://h:8080/t", true, L"h", 8080, L"/t", false, L"http://h:8080/"},
        {L"ftp://h/", false, L"h", 80, L"/", false, nullptr},
        {L"http:///x", false, L"/x", 80, L"/", false, nullptr},
        {L"no scheme", false, L"", 80, L"/", false, nullptr},
        {L"http://h:99999/", false, L"h", 65536, L"/", false, nullptr},
    };
    for (const Case& c : cases) {
        Target t;
        EXPECT_EQ(parseRequestURL(c.url, t), c.valid) << c.url;
        EXPECT_EQ(t.host, c.host) << c.url;
        EXPECT_EQ(t.port, c.port) << c.url;
        EXPECT_EQ(t.path, c.path) << c.url;
        EXPECT_EQ(t.secure, c.secure) << c.url;
        if (c.base) {
            EXPECT_EQ(baseURL(t), c.base) << c.url;
        }
    }
}

TEST(HttpRules, FormTargets)
{
    Target t = formTarget(nullptr, 0, false);
    EXPECT_EQ(t.scheme, L"http");
    EXPECT_EQ(t.port, 80);
    // A URL without a scheme is a path on the current host; with no host the check fails.
    EXPECT_FALSE(retargetForm(L"talk.jsp?type=pull", t));
    EXPECT_EQ(invalidFormURLText(t), L"ERROR: Invalid URL(http://:80/talk.jsp?type=pull)");

    t = formTarget(L"HTTPS://School:8443/talk", 0, false);
    EXPECT_EQ(t.scheme, L"https");
    EXPECT_TRUE(t.secure);
    EXPECT_EQ(t.host, L"School");
    EXPECT_EQ(t.port, 8443);
    EXPECT_TRUE(retargetForm(nullptr, t));  // a scheme in capitals is still http(s)
    EXPECT_EQ(answerCookieKey(t, L"/"), L"https://School:8443/");
    EXPECT_TRUE(retargetForm(L"HTTP://school/talk?type=pull", t));
    EXPECT_FALSE(t.secure);
    EXPECT_EQ(baseURL(t), L"http://school/");
    EXPECT_TRUE(retargetForm(L"https://school/a", t));
    EXPECT_EQ(t.port, 443);
    EXPECT_TRUE(retargetForm(L"b?x=0", t));
    EXPECT_EQ(t.path, L"/b?x=0");
    EXPECT_EQ(t.host, L"school");
    t = formTarget(L"host.example", 8080, true);
    EXPECT_EQ(t.scheme, L"https");
    EXPECT_EQ(t.host, L"host.example");
    EXPECT_TRUE(retargetForm(nullptr, t));
    EXPECT_EQ(t.path, L"/");

    // Keys of cookies kept from an answer: the default port is left out, the path appended.
    Target plain = formTarget(L"http://h/x", 0, false);
    EXPECT_EQ(answerCookieKey(plain, L"/"), L"http://h/");
    EXPECT_EQ(answerCookieKey(plain, L"/talk"), L"http://h/talk");
    Target other = formTarget(L"http://h:8080/x", 0, false);
    EXPECT_EQ(answerCookieKey(other, L"/"), L"http://h:8080/");
    EXPECT_EQ(answerCookieKey(other, L"/"), baseURL(other));  // found again by the next request
}

TEST(HttpRules, Cookies)
{
    CookieList list;
    EXPECT_EQ(parseCookies(L" a = 1 ; b 2;;=x; c=; path=/talk ", list), 4);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (std::pair<std::wstring, std::wstring>(L"a", L"1")));
    EXPECT_EQ(list[1], (std::pair<std::wstring, std::wstring>(L"b", L"2")));
    EXPECT_EQ(cookieValue(list, L"c"), L"");
    EXPECT_EQ(cookieValue(list, L"path"), L"/talk");
    EXPECT_EQ(formatCookies(list), L"a=1; b=2; c=; path=/");
    EXPECT_EQ(formatCookies(CookieList{{L"Path", L"/"}}), L"");

    int kept = 0;
    const std::wstring jar = mergeCookies(L"", L"a=1; c=3", &kept);
    EXPECT_EQ(jar, L"a=1; c=3; path=/");
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(mergeCookies(jar, L"a=2; b=2", &kept), L"a=2; c=3; b=2; path=/");
    EXPECT_EQ(kept, 3);
}

TEST(HttpRules, QueriesAndUrlEncoding)
{
    EXPECT_EQ(urlEncode("a b+c*-._~\xED/"), "a%20b%2Bc*-._%7E%ED%2F");
    const std::vector<Field> fields = {{"a", "1"},         {"?POST_TYPE?", "text/xml"},
                                       {"Cookie:", "s=1"}, {"&file", "/tmp/x"},
                                       {"b", "2 3"},       {"x=y", "no"}};
    EXPECT_EQ(urlEncodedBody(fields), "a=1&b=2%203");
    EXPECT_EQ(appendQuery(L"/p?x=0", "a=1&b=2"), L"/p?x=0&a=1&b=2");
    EXPECT_EQ(appendQuery(L"/p", "a=1"), L"/p?a=1");
    EXPECT_EQ(appendQuery(L"/p", ""), L"/p");
    EXPECT_EQ(fileNamePart("C:\\dir/sub\\f.txt"), "f.txt");
    EXPECT_EQ(fileNamePart("dir/"), "dir/");
    EXPECT_EQ(fileNamePart("plain"), "plain");
    EXPECT_EQ(defaultMimeType("a/b.xml"), "application/vnd.xml");
    EXPECT_EQ(defaultMimeType("a.d/noext"), "application/vnd");
    EXPECT_TRUE(isControlName("?CONTENT_FILE?"));
    EXPECT_TRUE(isControlName("Accept:"));
    EXPECT_FALSE(isControlName("&file"));
    EXPECT_TRUE(isFileFieldName("&file"));
}

TEST(HttpRules, RangeAndDownloadBookkeeping)
{
    EXPECT_EQ(rangeReadLimit(32768, 1000), 1000);
    EXPECT_EQ(rangeReadLimit(32768, 0), 0);
    EXPECT_EQ(rangeReadLimit(100, 32768), 100);
    EXPECT_TRUE(contentRangeStartsAt(L"bytes 65536-98303/200000", 65536));
    EXPECT_TRUE(contentRangeStartsAt(L"", 7));
    EXPECT_FALSE(contentRangeStartsAt(L"bytes 0-98303/200000", 65536));
    EXPECT_FALSE(contentRangeStartsAt(L"bytes */200000", 0));
    EXPECT_FALSE(contentRangeStartsAt(L"items 0-1/2", 0));
    struct
    {
        const wchar_t* value;
        bool ok;
        long long first, last, total;
    } ranges[] = {
        {L"bytes 0-1023/114845897", true, 0, 1023, 114845897},
        {L" bytes  0-99/100 ", true, 0, 99, 100},
        {L"BYTES 5-5/*", true, 5, 5, -1},
        {L"bytes 0-1023/1023", false},  // the last byte is past the total
        {L"bytes 10-9/100", false},
        {L"bytes */100", false},  // the answer of a range that could not be served
        {L"bytes 0-1023", false},
        {L"bytes 0-1023/", false},
        {L"bytes 0-1023/100x", false},
        {L"bytes -5-9/100", false},
        {L"bytes 0-1/1234567890123456789", false},  // past what a double carries exactly
        {L"items 0-1/2", false},
        {L"", false},
    };
    for (const auto& c : ranges) {
        ContentRange range;
        ASSERT_EQ(parseContentRange(c.value, range), c.ok) << std::wstring(c.value);
        if (c.ok) {
            EXPECT_EQ(range.first, c.first);
            EXPECT_EQ(range.last, c.last);
            EXPECT_EQ(range.total, c.total);
        }
    }
    EXPECT_EQ(blockCount(2 * 32768 + 1, kBlockSize), 3);
    EXPECT_EQ(blockCount(65536, kBlockSize), 2);
    EXPECT_EQ(blockCount(0, kBlockSize), 0);
    // A cut answer, an aborted or a reset connection are asked again; a refusal (a status such
    // as 200 or 404), the fetch's deadline (12002) and a server that cannot be reached are not.
    for (int code : {-1, 12030, 12031})
        EXPECT_TRUE(rangeReadIsRetried(code)) << code;
    for (int code : {0, 200, 404, 12002, 12029})
        EXPECT_FALSE(rangeReadIsRetried(code)) << code;
    // Two full blocks and a part block: the last progress shows the whole file, one
    // kilobyte below the total rounded up.
    const DownloadFigures last = downloadFigures(2 * 32768 + 1000, 2 * 32768 + 1000);
    EXPECT_EQ(last.kbDone, 64);
    EXPECT_EQ(last.kbTotal, 65);
    EXPECT_EQ(last.percent, 98);
    EXPECT_EQ(downloadFigures(0, 0).percent, 0);
}

// An ask of one block reads ahead over the missing blocks after it, to the first block present,
// the read-ahead's size or the file's end; a part block is never read ahead from, and an ask
// of several blocks is fetched as asked.
TEST(HttpRules, RangedFetchesReadAheadOverMissingBlocks)
{
    const int block = 32768;
    struct
    {
        int offset, length, fileLength;
        int present;  // the first block present after the asked ones (-1: none)
        int end;
    } cases[] = {
        {0, block, 10 * block, -1, kReadAheadBytes},               // the read-ahead's size
        {0, block, 10 * block, 3, 3 * block},                      // up to a block present
        {0, block, 10 * block, 1, block},                          // the next block is there
        {2 * block, block, 4 * block + 100, -1, 4 * block + 100},  // to the file's end
        {0, 100, 100, -1, 100},                                    // the whole file asked
        {0, block + 5, 10 * block, -1, block + 5},                 // more than a block: as asked
        {0, 2 * block, 10 * block, -1, 2 * block},
        {0, block - 5, 10 * block, -1, block - 5},  // a part block: as asked
        {block, block, 9 * block + 7, -1, block + kReadAheadBytes},
        {5, block - 5, 20 * block, -1, kReadAheadBytes},  // from inside a block
        {0, block, 0, -1, block},                         // no length known
    };
    for (const auto& c : cases) {
        const int end = readAheadEnd(c.offset, c.length, c.fileLength, block,
                                     [&](int i) { return c.present >= 0 && i >= c.present; });
        EXPECT_EQ(end, c.end) << c.offset << "+" << c.length << " of " << c.fileLength;
    }
}

// What a reader is told when a document cannot be fetched: the server's error status, or the
// library's number with the reason in words, never a bare "-1".
TEST(HttpRules, FailureTextsGiveTheReason)
{
    struct
    {
        int status;
        const wchar_t* statusText;
        int error;
        const wchar_t* errorText;
        const wchar_t* shown;
    } cases[] = {
        {404, L"Not Found", 404, L"Not Found", L"HTTP Error:(404) Not Found"},
        {404, L"", 404, L"", L"HTTP Error:(404) Not Found"},
        {503, L"Service Unavailable", 503, L"", L"HTTP Error:(503) Service Unavailable"},
        // No answer at all: the status is still -1, the library's number tells why.
        {-1, L"", 12029, L"", L"HTTP Error:(12029) The server refused the connection or cannot be reached"},
        {-1, L"", 12007, L"Internet error 12007", L"HTTP Error:(12007) The server's name was not found"},
        // An answer that began and then stopped: the time-out, not the status of its head.
        {200, L"OK", 12002, L"", L"HTTP Error:(12002) The server stopped answering (timed out)"},
        {200, L"OK", 12031, L"", L"HTTP Error:(12031) The server broke the connection"},
        // Some libraries pass the socket's own numbers on.
        {200, L"OK", 10060, L"Internet error 10060",
         L"HTTP Error:(10060) The server stopped answering (timed out)"},
        {-1, L"", 10061, L"", L"HTTP Error:(10061) The server refused the connection or cannot be reached"},
        {200, L"OK", 10054, L"", L"HTTP Error:(10054) The server broke the connection"},
        {200, L"OK", 12152, L"The server response could not be parsed",
         L"HTTP Error:(12152) The server response could not be parsed"},
        {-1, L"", 12345, L"", L"HTTP Error:(12345) Internet error 12345"},
        {-1, L"", -1, L"ERROR: Invalid URL(ftp://x/)", L"HTTP Error:(-1) ERROR: Invalid URL(ftp://x/)"},
        // The body ended early with no library error.
        {200, L"OK", 0, L"", L"HTTP Error:(200) The server ended the answer before the whole file came"},
        {200, L"OK", -1, L"", L"HTTP Error:(200) The server ended the answer before the whole file came"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(httpFailureText(c.status, c.statusText, c.error, c.errorText), c.shown)
            << c.status << " " << c.error;
}

namespace {

long long sizeOfFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const long long n = std::ftell(f);
    std::fclose(f);
    return n;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The multipart body as the sender writes it, parsed back by Python's email parser: field
// names, file names, part sizes, and the announced length equal to the bytes written.
TEST(HttpRules, MultipartBodyParsesBackPeer)
{
    if (!haveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    TestTempDir dir;
    const std::string upload = dir.path("photo.png");
    {
        std::ofstream out(upload, std::ios::binary);
        for (int i = 0; i < 3000; ++i)
            out << static_cast<char>(i * 7);  // every byte value, CR and LF included
    }
    const std::string missing = dir.path("none.bin");
    const std::string boundary = multipartBoundary(&upload, 0x5f00a1u);
    const std::vector<Field> fields = {{"a", "1"},
                                       {"&upload", upload},
                                       {"Cookie:", "s=1"},
                                       {"&missing", missing},
                                       {"text", "line one\r\nline two"}};
    const std::vector<BodyPart> parts = multipartParts(boundary, fields, sizeOfFile, nullptr);
    ASSERT_EQ(parts.size(), 3u);
    std::string body;
    for (const BodyPart& part : parts)
        body += part.header + (part.isFile ? readAll(part.filePath) : part.value) + "\r\n";
    body += closingLine(boundary);
    EXPECT_EQ(multipartLength(boundary, parts), static_cast<long long>(body.size()));

    const std::string bodyPath = dir.write("body.bin", body);
    const std::string script = dir.write(
        "parse.py", "import sys, email\n"
                    "from email import policy\n"
                    "data = open(sys.argv[1], 'rb').read()\n"
                    "head = ('Content-Type: ' + sys.argv[2] + '\\r\\n\\r\\n').encode()\n"
                    "msg = email.message_from_bytes(head + data, policy=policy.HTTP)\n"
                    "assert msg.is_multipart() and not msg.defects, msg.defects\n"
                    "for p in msg.iter_parts():\n"
                    "    print(p.get_param('name', header='content-disposition'), p.get_filename(),\n"
                    "          p.get_content_type(), len(p.get_payload(decode=True)))\n");
    std::string out;
    ASSERT_TRUE(runCommand("python3 " + shellQuote(script) + " " + shellQuote(bodyPath) + " " +
                               shellQuote(multipartContentType(boundary)),
                           &out));
    EXPECT_EQ(out, "a None text/plain 1\n"
                   "upload photo.png application/vnd.png 3000\n"
                   "text None text/plain 18\n");
}
