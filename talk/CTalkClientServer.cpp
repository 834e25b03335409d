// The server side of a talk client: the requests to the talk server, each run off the calling
// thread while the caller waits for it with its windows painted, the login, and pulling and
// pushing the talks.
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/http/CHttpForm.h"
#include "services/xml/CXMLDoc.h"
#include "services/xml/CXMLElement.h"
#include "talk/CTalkClient.h"
#include "talk/TalkXml.h"
#include "talk/rules/TalkProtocol.h"

namespace {

// One exchange, shared by the caller and the thread that runs it: a caller that gives up
// (Cancel) leaves the thread to end within the request time-out on its own.
struct ExchangeJob {
  ExchangeJob() : doneEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~ExchangeJob() {
    if (doneEvent) ::CloseHandle(doneEvent);
  }
  ExchangeJob(const ExchangeJob&) = delete;
  ExchangeJob& operator=(const ExchangeJob&) = delete;

  HANDLE doneEvent;
  CString url;
  bool post = false;
  CStringA body;
  CStringA contentType;
  CStringA fieldName;
  CStringA cookie;
  std::atomic<int> cancel{0};
  std::atomic<int> done{0};
  int result = 0;
  CStringA answer;
  CString errorText;
  int errorCode = 0;
};

void RunJob(const std::shared_ptr<ExchangeJob>& job) {
  CHttpForm form(nullptr, 0, false);
  form.m_cancel = &job->cancel;
  form.m_answerLimit = CTalkClient::kAnswerLimit;
  if (!job->cookie.IsEmpty()) form.SetCookie(job->cookie);
  if (!job->contentType.IsEmpty()) {
    form.SetField("?POST_DATA?", new ByteString(job->body.GetString(), job->body.GetLength()));
    form.SetFieldText("?POST_TYPE?", job->contentType);
  } else if (!job->fieldName.IsEmpty()) {
    form.SetField(job->fieldName, new ByteString(job->body.GetString(), job->body.GetLength()));
  }
  job->result = form.Submit(job->url, job->post);
  if (job->result > 0) {
    job->answer = form.m_response;
  } else {
    job->errorText = form.m_errorText;
    job->errorCode = form.m_errorCode;
  }
}

// The operation a progress window names.
CString OperationName(LPCWSTR query) {
  const std::wstring text(query ? query : L"");
  const size_t start = text.find(L"type=");
  const size_t end = text.find(L'&', start == std::wstring::npos ? 0 : start);
  const std::wstring type = start == std::wstring::npos
                                ? std::wstring()
                                : text.substr(start + 5, end == std::wstring::npos ? end : end - start - 5);
  CString name;
  name.Format(L"Talk server: %s...", type.c_str());
  return name;
}

constexpr DWORD kProgressAfterMs = 500;

}  // namespace

bool CTalkClient::Exchange(LPCWSTR query, bool post, const CStringA& body, LPCSTR contentType,
                           LPCSTR fieldName, CStringA* answer) {
  // Every request starts with no error: an empty answer never shows an earlier failure's text.
  lastErrorText.Empty();
  lastErrorCode = 0;
  answer->Empty();
  auto job = std::make_shared<ExchangeJob>();
  job->url = CString(kv::talk::RequestUrl(serverUrl.GetString(), query ? query : L"").c_str());
  job->post = post;
  job->body = body;
  job->contentType = contentType ? contentType : "";
  job->fieldName = fieldName ? fieldName : "";
  job->cookie = CStringA(CW2A(cookie));
  std::thread worker([job] {
    RunJob(job);
    job->done = 1;
    if (job->doneEvent) ::SetEvent(job->doneEvent);
  });
  worker.detach();

  // The caller waits as a modal dialog does: its window (without an owner of its own, the one
  // the user works in, as for a message box) takes no input but keeps painting, and after a
  // moment a progress window offers to cancel.
  HWND owner = requestOwner ? requestOwner : ::GetActiveWindow();
  HWND root = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
  const bool disabled = root && ::IsWindowEnabled(root) && (::EnableWindow(root, FALSE), true);
  CProgressDlg* progress = nullptr;
  bool cancelled = false;
  const ULONGLONG start = ::GetTickCount64();
  while (!job->done.load()) {
    // Woken by the answer or by a message; the progress window's time is looked at in between.
    if (job->doneEvent)
      ::MsgWaitForMultipleObjects(1, &job->doneEvent, FALSE, 50, QS_ALLINPUT);
    else
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (!job->done.load() && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        cancelled = true;
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (cancelled) break;
    if (!progress && uiServices && ::GetTickCount64() - start >= kProgressAfterMs) {
      progress = uiServices->OpenProgressWindow(OperationName(query), root);
      if (progress) uiServices->ShowProgressWindow(progress);
    }
    if (progress && uiServices->IsProgressCancelled(progress)) {
      cancelled = true;
      break;
    }
  }
  if (progress) uiServices->CloseProgressWindow(progress);
  if (disabled) ::EnableWindow(root, TRUE);
  if (cancelled) {
    job->cancel = 1;
    lastErrorText = L"ERROR: HTTP Request Canceled";
    lastErrorCode = -1;
    return false;
  }
  if (job->result < 1) {
    lastErrorText = job->errorText;
    // A connection that ended without a word leaves the library's text empty: the message
    // still says what happened.
    if (lastErrorText.IsEmpty())
      lastErrorText.Format(L"The talk server did not answer (error %d).", job->errorCode);
    lastErrorCode = -1;
    return false;
  }
  *answer = job->answer;
  return true;
}

void CTalkClient::ShowMessage(LPCWSTR text) {
  if (messageSink) {
    messageSink(messageUser, text);
    return;
  }
  ::MessageBoxW(requestOwner ? requestOwner : ::GetActiveWindow(), text ? text : L"", L"Talk", MB_OK);
}

CStringA CTalkClient::Request(LPCWSTR query) {
  CStringA answer;
  Exchange(query, false, CStringA(), nullptr, nullptr, &answer);
  return answer;
}

int CTalkClient::ReadLoginAnswer(const CStringA& answer) {
  int result = -1;
  if (answer.IsEmpty()) {
    ShowMessage(lastErrorCode ? lastErrorText.GetString() : L"The talk server's answer was empty.");
  } else {
    CXMLDoc xml;
    if (IXMLDOMDocument* doc = xml.LoadText(answer)) {
      if (IXMLDOMElement* root = kv::talk::RootElement(doc, L"talker")) {
        // A new talker is read first: an answer that cannot be read leaves the local one as
        // it was.
        CTalker read;
        if (read.ReadXml(root) && localTalker) {
          localTalker->volumeId = read.volumeId;
          localTalker->macAddr = read.macAddr;
          localTalker->userInfo.RemoveAll();
          POSITION at = read.userInfo.GetStartPosition();
          while (at) {
            CString key, value;
            read.userInfo.GetNextAssoc(at, key, value);
            localTalker->userInfo.SetAt(key, value);
          }
          result = 1;
        }
        root->Release();
      }
      doc->Release();
    }
  }
  ready = result > 0 ? 1 : 0;
  return result;
}

int CTalkClient::Login(LPCWSTR cookieText) {
  cookie = cookieText ? cookieText : L"";
  return ReadLoginAnswer(Request(kv::talk::LoginQuery().c_str()));
}

int CTalkClient::LoginWithPassword(LPCWSTR id, LPCWSTR password) {
  const std::wstring query = kv::talk::LoginWithPasswordQuery(id ? id : L"", password ? password : L"");
  return ReadLoginAnswer(Request(query.c_str()));
}

int CTalkClient::Pull() {
  const CStringA answer = Request(kv::talk::PullQuery(documentId.GetString()).c_str());
  int result = 0;
  if (answer.IsEmpty())
    ShowMessage(lastErrorCode ? lastErrorText.GetString() : L"The talk server's answer was empty.");
  else
    result = LoadTalks(answer.GetString());
  ready = result > 0 ? 1 : 0;
  return result;
}

int CTalkClient::Push() {
  const CStringA text = GetTalksXml();
  if (deletions.GetSize() > 0) PushDeletions();
  int result = 1;
  if (talkMap.Count() > 0) result = PushTalks(text);
  ready = result > 0 ? 1 : 0;
  return result;
}

int CTalkClient::PushTalks(const CStringA& text) {
  CStringA answer;
  if (!Exchange(kv::talk::PushQuery().c_str(), true, text, "text/xml;charset=UTF-8", nullptr, &answer))
    return 0;
  if (answer.IsEmpty()) {
    lastErrorText = L"The talk server's answer was empty.";
    return 0;
  }
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.LoadText(answer);
  // An answer that is not XML tells nothing of the talks: it is no success.
  if (!doc) {
    lastErrorText = L"The talk server's answer was not XML.";
    return 0;
  }
  int result = 0;
  if (IXMLDOMElement* root = kv::talk::RootElement(doc, L"brennix-talk")) {
    CXMLElement e(root);
    result = e.GetAttribute(L"result").CompareNoCase(L"success") == 0 ? 1 : 0;
    root->Release();
  }
  doc->Release();
  return result;
}

int CTalkClient::PushDeletions() {
  std::vector<std::string> ids;
  for (INT_PTR i = 0; i < deletions.GetSize(); ++i) ids.push_back(std::string(CW2A(deletions[i])));
  const std::string joined = kv::talk::JoinDeletionIds(ids);
  CStringA answer;
  if (Exchange(kv::talk::DeleteQuery().c_str(), true,
               CStringA(joined.c_str(), static_cast<int>(joined.size())), nullptr, "delTalkId", &answer))
    deletions.RemoveAll();
  return lastErrorCode;
}

BOOL CTalkClient::IsEnabled() const { return !serverUrl.IsEmpty() && !documentId.IsEmpty(); }

BOOL CTalkClient::IsMyTalk(CTalk* talk) const {
  if (loginType == 0) return TRUE;
  if (!talk || !talk->talker || !localTalker) return FALSE;
  if (talk->talker->volumeId.CompareNoCase(localTalker->volumeId) != 0) return FALSE;
  return talk->talker->GetAttribute(L"nm").CompareNoCase(localTalker->GetAttribute(L"nm")) == 0;
}

BookTalker* CTalkClient::GetTalkerAt(int index) {
  if (CTalker* talker = GetTalker(index)) return talker;
  return localTalker;
}
