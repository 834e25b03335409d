/*
 * Ties a set of views to a title, a path and a modified flag, and moves the data to and from disk.
 * The save commands and the save prompt all end in DoSave, which calls OnSaveDocument and then
 * adopts the new path; loading and saving both run Serialize over an archive. AddView and
 * RemoveView finish in OnChangedViewList, which retitles the frames or, once the list is empty and
 * m_bAutoDelete is set, closes and deletes the document. After such a call the object may be gone.
 */
#include "platform/mfc/window/CDocument.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CFile.h"
#include "platform/mfc/base/CFileException.h"
#include "platform/mfc/window/CDocTemplate.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"

#include <commdlg.h>

#include <algorithm>
#include <iterator>
#include <vector>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() : m_bAutoDelete(TRUE), m_bEmbedded(FALSE), m_pDocTemplate(nullptr), m_bModified(FALSE)
{
}

// The views are not owned: their back pointers are cleared and the list is dropped, but no view is
// deleted here.
CDocument::~CDocument()
{
    // Views that outlive their document forget it.
    POSITION pos = m_viewList.GetHeadPosition();
    while (pos) {
        auto* pView = static_cast<CView*>(m_viewList.GetNext(pos));
        pView->m_pDocument = nullptr;
    }
    m_viewList.RemoveAll();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

// A null title is stored as an empty one, and the frames are retitled at once.
void CDocument::SetTitle(LPCWSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : L"";
    UpdateFrameCounts();
}

// The path is stored in absolute form, so a later change of the current directory cannot send a
// save elsewhere.
void CDocument::SetPathName(LPCWSTR lpszPathName, BOOL bAddToMRU)
{
    wchar_t full[MAX_PATH * 4];
    LPWSTR filePart = nullptr;
    DWORD n = ::GetFullPathNameW(lpszPathName, DWORD(std::size(full)), full, &filePart);
    // A result as large as the buffer is the length needed, not a copied path, so the name is then
    // kept as it was given.
    if (n == 0 || n >= std::size(full)) {
        m_strPathName = lpszPathName;
    } else {
        m_strPathName = full;
    }
    // The title is the file's name without its folder.
    CString title = m_strPathName;
    // The later of the two separators wins: in C:\docs\a.txt it is at index 7, and Mid(8) gives
    // a.txt. With no separator both searches give -1, and Mid(0) keeps the whole name.
    int slash = title.ReverseFind(L'\\');
    int fslash = title.ReverseFind(L'/');
    if (fslash > slash)
        slash = fslash;
    SetTitle(title.Mid(slash + 1).GetString());
    if (bAddToMRU) {
        if (CWinApp* pApp = AfxGetApp())
            pApp->AddToRecentFileList(m_strPathName.GetString());
    }
}

// The title stays as it is; with the path empty, the next DoFileSave asks for a file name.
void CDocument::ClearPathName()
{
    m_strPathName.Empty();
}

BOOL CDocument::IsModified()
{
    return m_bModified;
}

void CDocument::SetModifiedFlag(BOOL bModified)
{
    m_bModified = bModified;
}

void CDocument::AddView(CView* pView)
{
    // A view already attached to this document is ignored, so it cannot be listed twice.
    if (!pView || pView->m_pDocument == this)
        return;
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

// A view that is not in the list is left alone. The list and the back pointer are settled before
// OnChangedViewList, because no member may be touched after that call.
void CDocument::RemoveView(CView* pView)
{
    POSITION pos = m_viewList.Find(pView);
    if (!pos)
        return;
    m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    OnChangedViewList();  // may delete this
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.GetHeadPosition();
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

// pSender is skipped, and a null pSender lets every view be updated. The position has already
// moved on when OnUpdate runs.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* pView = GetNextView(pos);
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
    }
}

void CDocument::UpdateFrameCounts()
{
    // Each frame that shows this document shows its title.
    std::vector<CFrameWnd*> frames;
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* pView = GetNextView(pos);
        CFrameWnd* pFrame = pView->m_hWnd ? pView->GetParentFrame() : nullptr;
        // A frame holding several views of this document is collected once, so it is retitled
        // once, after the walk over the list has ended.
        if (pFrame && std::find(frames.begin(), frames.end(), pFrame) == frames.end())
            frames.push_back(pFrame);
    }
    for (CFrameWnd* pFrame : frames)
        pFrame->OnUpdateFrameTitle(TRUE);
}

void CDocument::OnChangedViewList()
{
    // The return matters: OnCloseDocument deletes this object here, so UpdateFrameCounts must not
    // run afterwards.
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCWSTR lpszPathName)
{
    CFile file;
    CFileException fe;
    // The file is opened before DeleteContents, so a failed open leaves the current data and flag
    // untouched.
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, 0);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE);  // dirty while half loaded
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        // Closing inside the try block lets an error raised by the close take the same path as one
        // from Serialize.
        ar.Close();
    } catch (CException* e) {
        file.Abort();
        // Serialize may have stopped midway, so the partial data is dropped before the message is
        // shown.
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE, 0);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCWSTR lpszPathName)
{
    // Write beside the file and replace it only when everything is written, so that a
    // failed save never destroys the previous version.
    CString tempPath = lpszPathName;
    // For a.txt the data goes to a.txt.saving in the same folder, hence on the same volume, where
    // the final move is a plain rename.
    tempPath += L".saving";
    CFile file;
    CFileException fe;
    if (!file.Open(tempPath.GetString(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, TRUE, 0);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        ar.Close();
        // The file was opened for exclusive use, so it must be closed before it can be moved. An
        // error while closing still counts as a failed save.
        file.Close();
    } catch (CException* e) {
        // The handle has to be released first, or the partial file could not be deleted.
        file.Abort();
        ::DeleteFileW(tempPath.GetString());
        ReportSaveLoadException(lpszPathName, e, TRUE, 0);
        e->Delete();
        return FALSE;
    }
    if (!::MoveFileExW(tempPath.GetString(), lpszPathName,
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(tempPath.GetString());
        CFileException replaceError(CFileException::accessDenied, LONG(::GetLastError()), lpszPathName);
        ReportSaveLoadException(lpszPathName, &replaceError, TRUE, 0);
        return FALSE;
    }
    // The flag is cleared only after the replacement, so each failure above leaves the document
    // modified.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Destroying the frames destroys the views; keep this object alive until the end.
    BOOL bAutoDelete = m_bAutoDelete;
    // With the flag off, the removal of the last view cannot make OnChangedViewList call this
    // method again and delete the object inside the loop.
    m_bAutoDelete = FALSE;
    // The head is read afresh each turn, because destroying one frame can take several views off
    // the list.
    while (!m_viewList.IsEmpty()) {
        auto* pView = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* pFrame = pView->m_hWnd ? pView->GetParentFrame() : nullptr;
        if (pFrame) {
            PreCloseFrame(pFrame);
            pFrame->DestroyWindow();
        } else if (pView->m_hWnd) {
            pView->DestroyWindow();
        }
        // A view that outlived its window would keep this loop going.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView)
            RemoveView(pView);
    }
    // The saved value is put back before it is tested: a document with FALSE survives its closing,
    // emptied and without views.
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

void CDocument::DeleteContents() {}

// TRUE means the caller may go on: nothing was modified, the save succeeded or the user chose No.
// Cancel gives FALSE, and so does Yes when the save fails or its file prompt is cancelled.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    if (name.IsEmpty())
        name = L"Untitled";
    CString prompt;
    prompt.Format(L"Save changes to %s?", name.GetString());
    switch (AfxMessageBox(prompt.GetString(), MB_YESNOCANCEL)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg)
{
    // Only the last frame of the document asks to save it.
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* pView = GetNextView(pos);
        CFrameWnd* pFrame = pView->GetParentFrame();
        // Another frame still shows the document, so this one may close without a question.
        if (pFrame && pFrame != pFrameArg)
            return TRUE;
    }
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

void CDocument::ReportSaveLoadException(LPCWSTR lpszPathName, CException* e, BOOL bSaving, UINT)
{
    CString text;
    wchar_t cause[512] = {};
    // A null exception, a failed lookup and an empty message all fall back to the general text
    // with the path.
    if (e && e->GetErrorMessage(cause, 512) && cause[0]) {
        text = cause;
    } else {
        text.Format(bSaving ? L"Failed to save document %s." : L"Failed to open document %s.",
                    lpszPathName ? lpszPathName : L"");
    }
    AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
}

BOOL CDocument::DoSave(LPCWSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName ? lpszPathName : L"";
    // Without a name the user is asked, starting from the current path or else the title. A
    // cancelled prompt, or no application object, returns FALSE before anything is written.
    if (newName.IsEmpty()) {
        newName = m_strPathName;
        if (newName.IsEmpty())
            newName = m_strTitle;
        CWinApp* pApp = AfxGetApp();
        if (!pApp ||
            !pApp->DoPromptFileName(newName, 0, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate))
            return FALSE;
    }
    if (!OnSaveDocument(newName.GetString()))
        return FALSE;
    // With bReplace FALSE the file is written as a copy, and the document keeps its path and
    // title.
    if (bReplace)
        SetPathName(newName.GetString());
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    DWORD attrs =
        m_strPathName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(m_strPathName.GetString());
    // A read-only file leads to the prompt instead of a failing save. A missing file does not: its
    // attributes are INVALID_FILE_ATTRIBUTES, whose set bits would otherwise look read-only, and
    // it is written anew at the stored path.
    if (m_strPathName.IsEmpty() || (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY)))
        return DoSave(nullptr);
    return DoSave(m_strPathName.GetString());
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    // This may delete the document, so nothing may follow it.
    OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

// The document's own message map comes first, then its template; FALSE lets the caller continue
// the route.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return FALSE;
}
