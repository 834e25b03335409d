// A PDF document on a web server read as if it were a local file. The bytes live in a block
// cache of 32768-byte blocks (10 MB in memory, the rest in the download file); whenever the
// engine reads bytes whose blocks are missing, the cache calls ReadBlock, which gets exactly
// those bytes with one ranged GET (status 206 required) of its own, on a connection the
// internet library keeps alive between requests to the same server. Meanwhile a
// background thread downloads the whole file with a plain GET and fills the same cache,
// posting progress and completion to the owner's window.
//
// The download thread owns what it uses: a clone of the stream (sharing the cache), its own
// request and copies of the URL and the window handle, all in its CHttpStreamThreadData,
// which is freed by whichever of the stream and the thread lets go of it last. Progress
// texts cross to the window as heap copies that the receiver takes over.
#pragma once

#include "engine/core/cache/CachedBlockStream.h"
#include "platform/mfc/base/CCriticalSection.h"
#include "platform/mfc/base/CString.h"

#include <atomic>

class CWinThread;
class HttpStream;
class WebRequest;

// Notifications of a streamed document, posted to the owner's window.
const UINT WM_BOOK_NOTIFY = WM_USER + 100;
enum {
    kNotifyDownloadDone = 37,      // value 0x7fffffff: complete; -1: the download or a fetch failed
    kNotifyDownloadProgress = 38,  // value: a heap CString* that TakeProgressText takes over
};

// What the stream needs of the document that owns it (the book fills it in).
class HttpStreamOwner
{
public:
    virtual ~HttpStreamOwner() = default;
    // The window that receives the notifications; null for none.
    virtual HWND GetNotifyWindow() = 0;
    // A ranged fetch failed with this code and text; called on the reading thread. true: the
    // document goes on and only this read fails (the page that needed the bytes reports it and
    // asks again later); false: the stream and the document are marked unusable with the code,
    // and the window is told with notification 37 (-1).
    virtual bool OnFetchFailed(int errorCode, const char* text) = 0;
};

// Where the initial load shows its progress (the open road's progress dialog).
class HttpLoadProgress
{
public:
    virtual ~HttpLoadProgress() = default;
    // position of 100.
    virtual void SetProgress(int position) = 0;
};

class CHttpStreamThreadData
{
public:
    CHttpStreamThreadData();
    virtual ~CHttpStreamThreadData();
    CHttpStreamThreadData(const CHttpStreamThreadData&) = delete;
    CHttpStreamThreadData& operator=(const CHttpStreamThreadData&) = delete;

    // One hold each for the stream and the running thread; the last release frees it.
    void Hold() { ++m_holds; }
    void Release();

    void SetError(int code, LPCWSTR text);
    int GetErrorCode();
    CString GetErrorText();

    std::atomic<int> m_running{0};
    std::atomic<int> m_stop{0};
    std::atomic<int> m_finished{1};
    HttpStream* m_stream = nullptr;  // the thread's clone, owned
    bool m_notify = true;
    std::atomic<int> m_blocksDone{0};
    int m_fileLength = 0;
    int m_initialBytes = 0;
    CString m_url;
    HWND m_notifyWindow = nullptr;
    CWinThread* m_thread = nullptr;

private:
    std::atomic<int> m_holds{1};
    CCriticalSection m_errorLock;
    CString m_errorText;
    int m_errorCode = 0;
};

class HttpStream : public CachedBlockStream
{
public:
    // Takes over the shared request (the one that probed the URL). downloadPath (UTF-8, or
    // null) is the cache's backing file.
    HttpStream(LPCWSTR url, WebRequest* sharedRequest, int fileLength, bool pageOrdered,
               const char* downloadPath, PdfObject* dict, HttpStreamOwner* owner, int cipherMode);
    // A copy over the source's data (clones and sub-streams): same cache, URL, request and
    // owner; no download of its own.
    HttpStream(HttpStream* source, int start, bool limited, int length, PdfObject* dict);
    ~HttpStream() override;

    Stream* clone() override;
    int getStreamKind() override;
    BaseStream* makeSubStream(int start, bool limited, int length, PdfObject* dict) override;

    // The cache's fetch function: stores [offset, offset + length) from one ranged GET, asked
    // once more for the rest when the answer was cut short; the bytes stored, 0 on failure
    // (the owner then says whether the stream and the document are put in error 10).
    static int ReadBlock(void* userData, CachedBlockStream* stream, int offset, int length);

    // Loads the blocks that hold the file's first `length` bytes with one ranged GET on the
    // shared request (before the stream is read); the index of the last block loaded (0 when
    // none). A failure leaves the rest to the ranged reads.
    int LoadInitialBlocks(int length, HttpLoadProgress* progress);
    int PrepareDownload();
    // Starts the background download once; 1 when it started.
    int StartDownload();
    // While the download runs, the bytes of the blocks done; else the stream's length.
    long long GetDownloadedLength();
    int GetErrorCode();
    CString GetErrorText();
    // Whether the download thread has ended (or never ran).
    bool IsDownloadFinished();

    // The text a progress notification carried; the receiver calls this once per message.
    static CString TakeProgressText(LPARAM value);

    bool m_initialLoad = true;
    bool m_notifyOnCompletion = true;
    bool m_pageOrdered = false;
    CString m_url;
    WebRequest* m_request = nullptr;
    HttpStreamOwner* m_owner = nullptr;
    CHttpStreamThreadData* m_download = nullptr;
    int m_fileLength = 0;
    int m_initialBytes = 0;

private:
    int Fetch(int offset, int length, CachedBlockStream* target);
};

// The download thread's function.
UINT HttpStreamDownloadThread(LPVOID param);
