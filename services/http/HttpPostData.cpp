/*
 * Builds a POST body from form fields, raw bytes or a file, and sends the kinds that are written
 * piece by piece. Each constructor settles the content type and the total length, since the length
 * is announced before the body goes out. For multipart the constructor also keeps the list of
 * parts, and WriteMultipart sends that same list, so the bytes sent agree with the length as long
 * as the files keep their sizes. Url-encoded text is handed out by GetBody instead.
 */
#include "services/http/HttpPostData.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "services/http/Request.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char kUrlEncoded[] = "application/x-www-form-urlencoded";

CStringA Narrow(const std::string& text)
{
    return CStringA(text.c_str(), static_cast<int>(text.size()));
}

long long FileSizeOf(const std::string& path)
{
    return GetFileLength(path.c_str());
}

std::string MimeTypeOf(const std::string& path)
{
    return GetMimeType(path.c_str()).GetString();
}

}  // namespace

// Measures by seeking to the end with 64-bit offsets, so files above 2 GB are counted correctly. A
// failed open or seek gives 0, the same as an empty file.
long long GetFileLength(LPCSTR path)
{
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f)
        return 0;
    long long size = 0;
    if (_fseeki64(f, 0, SEEK_END) == 0)
        size = _ftelli64(f);
    fclose(f);
    return size > 0 ? size : 0;
}

CStringA GetFileNamePart(LPCSTR path)
{
    return Narrow(kv::http::fileNamePart(path ? path : ""));
}

CStringA UrlEncode(LPCSTR text)
{
    return Narrow(kv::http::urlEncode(text ? text : ""));
}

CStringA GetMimeType(LPCSTR path)
{
    const std::string fallback = kv::http::defaultMimeType(path ? path : "");
    CStringA type = Narrow(fallback);
    // The fallback holds no dot but the extension's: "C:\a\x.png" gives "application/vnd.png", and
    // the text from the dot, ".png", is the class key to open.
    const size_t dot = fallback.find('.');
    if (dot == std::string::npos)
        return type;
    // Only read: the class keys belong to the system.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, fallback.c_str() + dot, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return type;
    char value[256];
    // One byte is held back for a terminator, because registry strings need not be stored with
    // one. A longer value makes the query fail and the fallback stays.
    DWORD size = sizeof value - 1, kind = 0;
    if (RegQueryValueExA(key, "Content Type", nullptr, &kind, reinterpret_cast<BYTE*>(value), &size) ==
            ERROR_SUCCESS &&
        kind == REG_SZ && size > 1) {
        value[size < sizeof value ? size : sizeof value - 1] = 0;
        type = value;
    }
    RegCloseKey(key);
    return type;
}

HttpPostData::HttpPostData(StringHashMap* fields, PtrList* names) : m_fields(fields), m_names(names)
{
    // Counted by name alone: a file field whose file is missing still makes the body multipart,
    // though multipartParts then leaves that field out.
    for (const kv::http::Field& field : OrderedFields()) {
        if (kv::http::isFileFieldName(field.name))
            ++m_fileCount;
    }
    if (m_fileCount == 0) {
        m_contentType = kUrlEncoded;
        // GetBody looks at the content type and the file count, so both must be settled before
        // this call.
        m_totalLength = GetBody().GetLength();
        return;
    }
    m_boundary = kv::http::multipartBoundary(fields, static_cast<uint32_t>(time(nullptr)));
    m_contentType = Narrow(kv::http::multipartContentType(m_boundary));
    m_parts = kv::http::multipartParts(m_boundary, OrderedFields(), FileSizeOf, MimeTypeOf);
    m_totalLength = kv::http::multipartLength(m_boundary, m_parts);
}

HttpPostData::HttpPostData(const void* data, int length, LPCSTR contentType)
{
    m_rawLength = data && length > 0 ? length : 0;
    // Allocated even for empty data, so HasRawData is true for every body made here. The extra
    // byte holds the zero that GetBody needs to read the data as text.
    m_rawData = new char[static_cast<size_t>(m_rawLength) + 1];
    if (m_rawLength)
        memcpy(m_rawData, data, static_cast<size_t>(m_rawLength));
    m_rawData[m_rawLength] = 0;
    m_contentType = contentType && *contentType ? contentType : kUrlEncoded;
    m_totalLength = m_rawLength;
}

HttpPostData::HttpPostData(LPCSTR filePath, LPCSTR contentType)
{
    m_filePath = filePath ? filePath : "";
    // A file count of 1 keeps GetBody empty even when the caller passes the url-encoded type.
    m_fileCount = 1;
    m_totalLength = GetFileLength(m_filePath);
    m_contentType = contentType && *contentType ? CStringA(contentType) : GetMimeType(m_filePath);
}

HttpPostData::~HttpPostData()
{
    delete[] m_rawData;
}

// The name list gives the order and the table gives the values; a name without a value is skipped.
// The result holds views into the form's strings, so it must not outlive them or a change to the
// fields.
std::vector<kv::http::Field> HttpPostData::OrderedFields() const
{
    std::vector<kv::http::Field> fields;
    if (!m_fields || !m_names)
        return fields;
    for (int i = 0; i < m_names->length; ++i) {
        const ByteString* name = static_cast<const ByteString*>(m_names->items[i]);
        const ByteString* value = name ? static_cast<const ByteString*>(m_fields->lookup(name)) : nullptr;
        if (value)
            fields.push_back({std::string_view(name->data, static_cast<size_t>(name->length)),
                              std::string_view(value->data, static_cast<size_t>(value->length))});
    }
    return fields;
}

CStringA HttpPostData::GetBody() const
{
    if (m_contentType.CompareNoCase(kUrlEncoded) != 0 || m_fileCount > 0)
        return CStringA();
    if (m_rawData)
        return CStringA(m_rawData);
    return Narrow(kv::http::urlEncodedBody(OrderedFields()));
}

long long HttpPostData::WriteMultipart(Request* request)
{
    if (!request)
        return -1;
    const long long total = m_totalLength;
    // The result of this first report is ignored; only the later reports can cancel by returning
    // 0.
    if (request->m_progress)
        request->m_progress(request->m_userData, 0, total);
    request->ReportStatus(L"");
    if (m_rawData || !m_filePath.IsEmpty()) {
        long long written = 0;
        if (m_rawData) {
            written = request->Write(m_rawData, m_rawLength);
        } else {
            written = request->SendFile(m_filePath, 0, total, total);
        }
        // The full length was announced, so a short count is a failure too and becomes -1.
        if (written < 0 || written < total)
            return written < 0 ? written : -1;
        if (request->m_progress && request->m_progress(request->m_userData, written, total) == 0)
            return 0;
        return written;
    }
    long long written = 0;
    for (const kv::http::BodyPart& part : m_parts) {
        if (request->Write(part.header.data(), static_cast<int>(part.header.size())) < 0)
            return -1;
        written += static_cast<long long>(part.header.size());
        if (part.isFile) {
            // SendFile is given the count so far and its result replaces that count instead of
            // being added: after a 150-byte header, a 1000-byte file is expected to return 1150. A
            // result of 0 or below ends the body and is passed on.
            const long long sent = request->SendFile(part.filePath.c_str(), written, total, part.fileSize);
            if (sent < 1)
                return sent;
            written = sent;
        } else if (!part.value.empty()) {
            if (request->Write(part.value.data(), static_cast<int>(part.value.size())) < 0)
                return -1;
            written += static_cast<long long>(part.value.size());
        }
        // This line break ends the part's data and is the 2 that multipartLength adds for each
        // part.
        if (request->Write("\r\n", 2) < 0)
            return -1;
        written += 2;
        if (request->m_progress && request->m_progress(request->m_userData, written, total) == 0)
            return 0;
    }
    const std::string closing = kv::http::closingLine(m_boundary);
    if (request->Write(closing.data(), static_cast<int>(closing.size())) < 0)
        return -1;
    return written + static_cast<long long>(closing.size());
}
