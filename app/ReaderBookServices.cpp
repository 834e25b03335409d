#include "app/ReaderBookServices.h"

#include <gdiplus.h>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/content/settings/EngineSettings.h"
#include "forms/BookFormFieldModel.h"
#include "forms/BookTestManager.h"
#include "media/MediaPlayerManager.h"
#include "reader/ProgressWindow.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/CIniFile.h"
#include "talk/CTalkClient.h"
#include "talk/TalkDeclarationReader.h"

namespace {

class ReaderUiServices : public BookUiServices {
public:
  // Every window the book opens watches for work it may stop (a long copy, a download).
  CProgressDlg* OpenProgressWindow(LPCWSTR text, HWND parent) override {
    return ::OpenProgressWindow(parent ? CWnd::FromHandle(parent) : nullptr, text, true);
  }
  void SetProgressMessage(CProgressDlg* window, LPCWSTR text) override { ::SetProgressMessage(window, text); }
  void SetProgressPosition(CProgressDlg* window, long long done, long long total) override {
    ::SetProgressPosition(window, done, total);
  }
  void AnchorProgressWindow(CProgressDlg* window, HWND anchor, ProgressAnchor horizontal,
                            ProgressAnchor vertical) override {
    ::AnchorProgressWindow(window, anchor, horizontal, vertical);
  }
  bool IsProgressCancelled(CProgressDlg* window) override { return ::IsProgressCancelled(window); }
  void ShowProgressWindow(CProgressDlg* window) override {
    if (window && window->m_hWnd) window->ShowWindow(SW_SHOWNOACTIVATE);
  }
  void HideProgressWindow(CProgressDlg* window) override {
    if (window && window->m_hWnd) window->ShowWindow(SW_HIDE);
  }
  void ShowCloseButton(CProgressDlg* window, LPCWSTR caption) override {
    if (!window) return;
    // The download behind the book goes on: its Close only puts the window away.
    window->finished = true;
    window->ShowCloseButton(caption);
  }
  void CloseProgressWindow(CProgressDlg* window) override { ::CloseProgressWindow(window); }
  int RunProgressDialog(LPCWSTR text, ProgressWorker worker, void* job, HWND parent) override {
    return RunProgressWindow(text, worker, job, parent);
  }
  CIniFile* OpenSkinIniFile(LPCWSTR fileName) override {
    return ::OpenSkinIniFile(fileName ? fileName : static_cast<LPCWSTR>(gSkinFile));
  }
  Gdiplus::Image* LoadSkinBitmap(LPCWSTR fileName) override {
    if (!fileName || !*fileName || gSkinFolder.IsEmpty()) return nullptr;
    // The skin's rule for every picture: its size and header within bounds, and the name the
    // digest of its contents (a stale or foreign file is no skin picture).
    CString path = gSkinFolder + L"\\" + fileName;
    path.Replace(L'\\', L'/');
    if (!CheckSkinPictureFile(path)) return nullptr;
    Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromFile(path);
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) {
      delete bitmap;
      return nullptr;
    }
    return bitmap;
  }
};

}  // namespace

BookAnnotEditor* ReaderBookManagerFactory::CreateAnnotEditor() { return new CPDFAnnotEditor(); }

BookAnnotManager* ReaderBookManagerFactory::CreateAnnotManager() { return new CTavroAnnotManager(); }

CFormFieldModel* ReaderBookManagerFactory::CreateFormModel() {
  // Without a ZapfDingbats font file the check marks are drawn as paths.
  return new BookFormFieldModel(!gEngineSettings || gEngineSettings->getZapfDingbatsAvailable());
}

CTestManager* ReaderBookManagerFactory::CreateTestManager(CPDFBook* book, BookAnnotEditor* editor,
                                                          CFormFieldModel* model) {
  return new BookTestManager(book, editor, model);
}

BookUiServices* ReaderBookManagerFactory::GetUiServices() {
  static ReaderUiServices services;
  return &services;
}

BookTalkClient* ReaderBookManagerFactory::CreateTalkClient() {
  CTalkClient* client = new CTalkClient();
  // A slow talk server gets a progress window that can cancel the request.
  client->uiServices = GetUiServices();
  return client;
}

CTalkDeclarationReader* ReaderBookManagerFactory::GetTalkDeclarationReader() {
  static TalkDeclarationReader reader;
  return &reader;
}

BookMediaPlayers* ReaderBookManagerFactory::GetMediaPlayers() { return GetBookMediaPlayers(); }

ReaderBookManagerFactory* GetReaderBookManagerFactory() {
  static ReaderBookManagerFactory factory;
  return &factory;
}
