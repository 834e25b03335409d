// The body of one HTTP POST: url-encoded form fields, multipart form data with file uploads,
// raw bytes with a content type, or a whole file. Its total length is known before sending,
// so the request can announce it; multipart and file bodies are written piece by piece with
// progress reports. Names, values and paths are narrow texts in the thread's code page.
//
// Field names that begin with "&" are file fields (the value is the file's path); names with
// ":", "=" or "?" are control entries and are never sent.
#pragma once

#include "platform/mfc/base/CString.h"
#include "services/http/HttpRules.h"

#include <string>
#include <vector>

class PtrList;
class Request;
class StringHashMap;

class HttpPostData
{
public:
    // The fields of a form (not owned; they must outlive the body): url-encoded without file
    // fields, multipart with them.
    HttpPostData(StringHashMap* fields, PtrList* names);
    // A copy of raw bytes; the content type defaults to url-encoded form data.
    HttpPostData(const void* data, int length, LPCSTR contentType);
    // A whole file; without a content type the file's MIME type is used.
    HttpPostData(LPCSTR filePath, LPCSTR contentType);
    virtual ~HttpPostData();
    HttpPostData(const HttpPostData&) = delete;
    HttpPostData& operator=(const HttpPostData&) = delete;

    CStringA GetContentType() const { return m_contentType; }
    // The url-encoded text of a url-encoded body (fields, or raw data up to its first zero
    // byte); empty for any other body.
    CStringA GetBody() const;
    // Writes a multipart or whole-file body (or raw data) through the request; the bytes
    // written, 0 when cancelled, below 0 when it failed.
    long long WriteMultipart(Request* request);

    long long GetTotalLength() const { return m_totalLength; }
    bool HasRawData() const { return m_rawData != nullptr; }
    const char* GetRawData() const { return m_rawData; }
    int GetRawLength() const { return m_rawLength; }
    int GetFileCount() const { return m_fileCount; }

private:
    std::vector<kv::http::Field> OrderedFields() const;

    StringHashMap* m_fields = nullptr;
    PtrList* m_names = nullptr;
    char* m_rawData = nullptr;
    int m_rawLength = 0;
    CStringA m_filePath;
    CStringA m_contentType;
    long long m_totalLength = 0;
    std::string m_boundary;
    int m_fileCount = 0;
    // Multipart: the parts as counted into the total length, sent the same way.
    std::vector<kv::http::BodyPart> m_parts;
};

// The size of the file (0 when it cannot be opened).
long long GetFileLength(LPCSTR path);
CStringA GetFileNamePart(LPCSTR path);
CStringA UrlEncode(LPCSTR text);
// "application/vnd" and the extension, unless the extension's class key carries a
// "Content Type" value.
CStringA GetMimeType(LPCSTR path);
