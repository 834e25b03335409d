#include "services/http/HttpStream.h"

#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfObject.h"
#include "platform/mfc/base/CWinThread.h"
#include "services/http/HttpRules.h"
#include "services/http/WebRequest.h"

#include <memory>
#include <vector>

namespace {

const int kWaitSteps = 1000;  // the destructor waits this many times
const int kWaitStepMs = 10;   // this long for the download thread to stop
const int kDelayStepMs = 50;  // the start delay is slept in steps that watch the stop flag

void Post(HWND window, int code, LPARAM value)
{
    if (window)
        ::PostMessageW(window, WM_BOOK_NOTIFY, static_cast<WPARAM>(code), value);
}

// The progress text, resource string 3806 when the program has it.
CString ProgressText(long long done, long long total)
{
    const kv::http::DownloadFigures figures = kv::http::downloadFigures(done, total);
    CString format;
    if (!format.LoadString(3806) || format.Find(L"%d") < 0)
        format = L">> Downloading(%d%%): %ld(KB) / %ld(KB)";
    CString text;
    text.Format(format, figures.percent, figures.kbDone, figures.kbTotal);
    return text;
}

// Collects the bytes of a ranged read into whole blocks and stores each as it completes, so
// that a fetch of any length needs one block of memory.
struct BlockSink
{
    CachedBlockStream* target;
    int offset;
    int blockSize;
    std::vector<char> block;
    int filled;
    bool failed;

    bool Flush()
    {
        if (filled == 0)
            return true;
        if (target->writeAt(block.data(), filled, offset) != filled) {
            failed = true;
            return false;
        }
        offset += filled;
        filled = 0;
        return true;
    }

    static bool Take(void* user, const char* bytes, int count)
    {
        BlockSink* sink = static_cast<BlockSink*>(user);
        while (count > 0) {
            const int room = sink->blockSize - sink->filled;
            const int n = count < room ? count : room;
            memcpy(sink->block.data() + sink->filled, bytes, static_cast<size_t>(n));
            sink->filled += n;
            bytes += n;
            count -= n;
            if (sink->filled == sink->blockSize && !sink->Flush())
                return false;
        }
        return true;
    }
};

}  // namespace

CHttpStreamThreadData::CHttpStreamThreadData() = default;
CHttpStreamThreadData::~CHttpStreamThreadData()
{
    delete m_stream;
}

void CHttpStreamThreadData::Release()
{
    if (--m_holds == 0)
        delete this;
}

void CHttpStreamThreadData::SetError(int code, LPCWSTR text)
{
    m_errorLock.Lock();
    m_errorCode = code;
    m_errorText = text ? text : L"";
    m_errorLock.Unlock();
}

int CHttpStreamThreadData::GetErrorCode()
{
    m_errorLock.Lock();
    const int code = m_errorCode;
    m_errorLock.Unlock();
    return code;
}

CString CHttpStreamThreadData::GetErrorText()
{
    m_errorLock.Lock();
    const CString text = m_errorText;
    m_errorLock.Unlock();
    return text;
}

HttpStream::HttpStream(LPCWSTR url, WebRequest* sharedRequest, int fileLength, bool pageOrdered,
                       const char* downloadPath, PdfObject* dict, HttpStreamOwner* owner, int cipherMode)
    : CachedBlockStream(fileLength, downloadPath, dict, cipherMode, kv::http::kMemoryBlocks,
                        kv::http::kBlockSize, ReadBlock),
      m_pageOrdered(pageOrdered), m_url(url), m_request(sharedRequest), m_owner(owner),
      m_fileLength(fileLength > 0 ? fileLength : 0)
{
    userData = this;
}

HttpStream::HttpStream(HttpStream* source, int start, bool limited, int length, PdfObject* dict)
    : CachedBlockStream(source, start, limited, length, dict),
      m_notifyOnCompletion(source->m_notifyOnCompletion), m_url(source->m_url), m_request(source->m_request),
      m_owner(source->m_owner), m_fileLength(source->m_fileLength), m_initialBytes(source->m_initialBytes)
{
    if (m_request)
        ++m_request->m_refCount;
}

HttpStream::~HttpStream()
{
    if (m_download) {
        if (!m_download->m_finished) {
            m_download->m_stop = 1;
            for (int i = 0; i < kWaitSteps && !m_download->m_finished; ++i)
                ::Sleep(kWaitStepMs);
        }
        // A thread still reading keeps the data (and its clone) until it ends.
        m_download->Release();
        m_download = nullptr;
    }
    if (m_request) {
        if (--m_request->m_refCount == 0)
            delete m_request;
        m_request = nullptr;
    }
}

Stream* HttpStream::clone()
{
    PdfObject dictCopy;
    dict.copyTo(&dictCopy);
    int s, n;
    bool l;
    getWindow(&s, &l, &n);
    return new HttpStream(this, s, l, n, &dictCopy);
}

int HttpStream::getStreamKind()
{
    return streamKindHttp;
}

BaseStream* HttpStream::makeSubStream(int start, bool limited, int length, PdfObject* subDict)
{
    return new HttpStream(this, start, limited, length, subDict);
}

int HttpStream::ReadBlock(void* userData, CachedBlockStream* stream, int offset, int length)
{
    // The stream that asks carries the URL, request and owner (copies have their own); the
    // user data is the stream that was made first and may be gone by now.
    HttpStream* self = dynamic_cast<HttpStream*>(stream);
    if (!self)
        self = static_cast<HttpStream*>(userData);
    if (!self || !stream)
        return 0;
    return self->Fetch(offset, length, stream);
}

int HttpStream::Fetch(int offset, int length, CachedBlockStream* target)
{
    if (!target->isUsable() || !m_request || length <= 0)
        return 0;
    WebRequest* shared = m_request;
    shared->m_lock.Lock();
    BlockSink sink{target,
                   offset,
                   target->getBlockSize(),
                   std::vector<char>(static_cast<size_t>(target->getBlockSize())),
                   0,
                   false};
    const int asked = offset + length;
    const int end = kv::http::readAheadEnd(offset, length, m_fileLength, target->getBlockSize(),
                                           [target](int i) { return target->hasBlock(i); });
    bool done = false;
    for (int attempt = 0; attempt < 2 && !done; ++attempt) {
        if (attempt > 0)
            ::Sleep(kv::http::kRetryPauseMs);
        // A second try asks only for what the first did not store: whole blocks are kept as
        // they arrive, and a part block is dropped and asked again.
        const int from = sink.offset;
        sink.filled = 0;
        WebRequest request;
        int got = -1;
        if (request.Open(m_url) > 0)
            got = request.ReadRangeTo(from, end, BlockSink::Take, &sink);
        request.CloseRequest();
        shared->m_errorCode = request.m_errorCode;
        shared->m_errorText = request.m_errorText;
        done = got == end - from && request.m_errorCode == 0 && sink.Flush() && !sink.failed;
        // The blocks read ahead are a bonus: an answer that failed after the asked ones were
        // stored still serves the read.
        if (!done && !sink.failed && end > asked && sink.offset >= asked) {
            done = true;
            shared->m_errorCode = 0;
            shared->m_errorText.Empty();
        }
        if (sink.failed || !kv::http::rangeReadIsRetried(request.m_errorCode))
            break;
    }
    int result = 0;
    if (done) {
        result = length;
    } else {
        CStringA text;
        text.Format("HTTP Error(%d): Failed to read block", shared->m_errorCode);
        // An open book goes on: one range a server failed to send is that page's failure, and
        // the bytes are asked for again when the page is. Closing the book for it would take
        // every page the reader has with it.
        const bool readOnly = m_owner && m_owner->OnFetchFailed(10, text.GetString());
        if (!readOnly)
            target->setError(10, text);
        reportError(errIOError, -1, "{0:s}", text.GetString());
        if (!readOnly)
            Post(m_owner ? m_owner->GetNotifyWindow() : nullptr, kNotifyDownloadDone, -1);
    }
    shared->m_lock.Unlock();
    return result;
}

namespace {

// The initial load's sink: whole blocks stored as they arrive, the progress moved on with each.
struct InitialSink
{
    BlockSink blocks;
    HttpLoadProgress* progress;
    long long count;

    static bool Take(void* user, const char* bytes, int n)
    {
        InitialSink* sink = static_cast<InitialSink*>(user);
        const int before = sink->blocks.offset;
        if (!BlockSink::Take(&sink->blocks, bytes, n))
            return false;
        if (sink->progress && sink->blocks.offset != before)
            sink->progress->SetProgress(static_cast<int>(
                30 + (40 * (sink->blocks.offset / sink->blocks.blockSize - 1)) / sink->count));
        return true;
    }
};

}  // namespace

int HttpStream::LoadInitialBlocks(int length, HttpLoadProgress* progress)
{
    if (!m_initialLoad || length <= 0 || !m_request)
        return 0;
    if (length > m_fileLength)
        length = m_fileLength;
    const int blockSize = getBlockSize();
    const long long count = kv::http::blockCount(length, blockSize);
    const long long whole = count * blockSize;
    const int end = static_cast<int>(whole < m_fileLength ? whole : m_fileLength);
    WebRequest* shared = m_request;
    shared->m_lock.Lock();
    // On the shared request's connection, which the head's answer has left free for another.
    shared->CloseRequest();
    InitialSink sink{
        {this, 0, blockSize, std::vector<char>(static_cast<size_t>(blockSize)), 0, false}, progress, count};
    const int got = shared->ReadRangeTo(0, end, InitialSink::Take, &sink);
    // A short read keeps the whole blocks stored; a part block would leave a hole and is
    // dropped, and the rest comes by ranged reads. That is no error of the stream.
    if (got == end) {
        const int before = sink.blocks.offset;
        if (sink.blocks.Flush() && progress && sink.blocks.offset != before)
            progress->SetProgress(static_cast<int>(30 + (40 * (count - 1)) / count));
    }
    shared->SetError(0, L"");
    shared->m_lock.Unlock();
    m_initialBytes = sink.blocks.offset;
    const long long loaded = kv::http::blockCount(m_initialBytes, blockSize);
    return loaded > 0 ? static_cast<int>(loaded - 1) : 0;
}

int HttpStream::PrepareDownload()
{
    if (m_download)
        return 1;
    m_download = new CHttpStreamThreadData();
    m_download->m_fileLength = m_fileLength;
    m_download->m_notifyWindow = m_owner ? m_owner->GetNotifyWindow() : nullptr;
    m_download->m_initialBytes = m_initialBytes;
    m_download->m_notify = m_notifyOnCompletion;
    m_download->m_url = m_url;
    m_download->m_finished = 1;
    return 1;
}

int HttpStream::StartDownload()
{
    if (!m_download || m_download->m_running)
        return 0;
    CHttpStreamThreadData* data = m_download;
    data->m_running = 1;
    data->m_initialBytes = m_initialBytes;
    data->m_stream = static_cast<HttpStream*>(clone());
    data->m_finished = 0;
    data->Hold();
    CWinThread* thread = AfxBeginThread(HttpStreamDownloadThread, data, THREAD_PRIORITY_LOWEST);
    if (!thread) {
        data->m_finished = 1;
        data->Release();
        return 0;
    }
    return 1;
}

long long HttpStream::GetDownloadedLength()
{
    if (m_download && !m_download->m_finished)
        return static_cast<long long>(m_download->m_blocksDone) * getBlockSize();
    return getLength();
}

int HttpStream::GetErrorCode()
{
    if (m_download && m_download->m_stop && m_download->GetErrorCode() != 0)
        return m_download->GetErrorCode();
    return m_request ? m_request->m_errorCode : 0;
}

CString HttpStream::GetErrorText()
{
    if (m_download && m_download->m_stop && m_download->GetErrorCode() != 0)
        return m_download->GetErrorText();
    return m_request ? m_request->m_errorText : CString();
}

bool HttpStream::IsDownloadFinished()
{
    return !m_download || m_download->m_finished;
}

CString HttpStream::TakeProgressText(LPARAM value)
{
    std::unique_ptr<CString> text(reinterpret_cast<CString*>(value));
    return text ? *text : CString();
}

UINT HttpStreamDownloadThread(LPVOID param)
{
    CHttpStreamThreadData* data = static_cast<CHttpStreamThreadData*>(param);
    data->m_running = 1;
    data->SetError(0, L"");
    // The first page is read before the download competes with it.
    for (int waited = 0; waited < kv::http::kDownloadDelayMs && !data->m_stop; waited += kDelayStepMs)
        ::Sleep(kDelayStepMs);

    if (!data->m_stop) {
        HttpStream* clone = data->m_stream;
        const int blockSize = clone->getBlockSize();
        const long long count = kv::http::blockCount(data->m_fileLength, blockSize);
        const long long skip = kv::http::blockCount(data->m_initialBytes, blockSize);
        std::vector<char> buffer(static_cast<size_t>(blockSize));
        WebRequest request;
        request.m_cancel = &data->m_stop;
        int sent = request.Open(data->m_url);
        if (sent > 0)
            sent = request.SendRequest(nullptr, 0, nullptr, 0);
        if (sent > 0) {
            long long offset = 0, remaining = data->m_fileLength;
            for (long long i = 0; i < count && !data->m_stop && remaining > 0; ++i) {
                data->m_blocksDone = static_cast<int>(i);
                const int want = remaining < blockSize ? static_cast<int>(remaining) : blockSize;
                const int got = request.Read(buffer.data(), want);
                bool failed = got != want;
                if (!failed && i >= skip)
                    failed = clone->writeAt(buffer.data(), want, static_cast<int>(offset)) != want;
                if (failed) {
                    // Stopped by the stream's owner: an end, not a failure to report.
                    if (data->m_stop)
                        break;
                    data->m_stop = 1;
                    // A connection that simply ends reports no error: it is one all the same.
                    if (request.m_errorCode == 0)
                        data->SetError(-1, L"Receive Error");
                    else
                        data->SetError(request.m_errorCode, request.m_errorText);
                    break;
                }
                offset += want;
                remaining -= want;
                if (data->m_fileLength > 0 && data->m_notifyWindow) {
                    CString* text = new CString(ProgressText(offset, data->m_fileLength));
                    if (!::PostMessageW(data->m_notifyWindow, WM_BOOK_NOTIFY, kNotifyDownloadProgress,
                                        reinterpret_cast<LPARAM>(text)))
                        delete text;
                }
                ::Sleep(0);
            }
        } else if (!data->m_stop) {
            data->m_stop = 1;
            data->SetError(request.m_errorCode != 0 ? request.m_errorCode : -1,
                           request.m_errorCode != 0 ? request.m_errorText.GetString() : L"Receive Error");
        }
        request.CloseRequest();
        request.Close();
    }
    const int error = data->GetErrorCode();
    const bool completed = !data->m_stop && data->m_notify;
    const bool failed = data->m_stop && error != 0;
    // Finished before the owner hears of it: a window that asks on the notification whether the
    // download has finished is told so (it was asked before the flag was set, now and then).
    data->m_finished = 1;
    if (completed)
        Post(data->m_notifyWindow, kNotifyDownloadDone, 0x7fffffff);
    else if (failed)
        Post(data->m_notifyWindow, kNotifyDownloadDone, -1);
    data->Release();
    return 0;
}
