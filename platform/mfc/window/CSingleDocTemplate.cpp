/*
 * Opens files and new documents in a program that holds one document at a time. OpenDocumentFile
 * either takes over the document in m_pOnlyDoc with its frame or creates both, then loads or
 * initialises the contents and shows the frame. AddDocument and RemoveDocument keep m_pOnlyDoc
 * current, and the position methods present that one pointer as a list of at most one entry. A
 * failure undoes only what the same call created.
 */
#include "platform/mfc/window/CSingleDocTemplate.h"

#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWaitCursor.h"
#include "platform/mfc/window/CWinApp.h"

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(nullptr)
{
}

// Closes a document that is still registered when the template goes away.
CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc)
        m_pOnlyDoc->OnCloseDocument();
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // Removing some other document must not make the template forget the current one.
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // There is no real list, so the start marker itself serves as the position of the single
    // entry.
    return m_pOnlyDoc ? BEFORE_START_POSITION : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* pDoc = nullptr;
    if (rPos == BEFORE_START_POSITION)
        pDoc = m_pOnlyDoc;
    // Always ends the walk, so a loop over the documents runs at most once.
    rPos = nullptr;
    return pDoc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty())
        title = L"Untitled";
    pDocument->SetTitle(title.GetString());
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible)
{
    return OpenDocumentFile(lpszPathName, TRUE, bMakeVisible);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible)
{
    CDocument* pDocument = nullptr;
    CFrameWnd* pFrame = nullptr;
    BOOL bCreated = FALSE;
    if (m_pOnlyDoc) {
        // Reuse the document and its frame; it may say no (unsaved changes).
        pDocument = m_pOnlyDoc;
        // Asked before anything is touched, so a refusal leaves document and frame as they were.
        if (!pDocument->SaveModified())
            return nullptr;
        // The frame is reached through the first view; a document without views gets a new frame
        // below.
        POSITION pos = pDocument->GetFirstViewPosition();
        if (pos) {
            CView* pView = pDocument->GetNextView(pos);
            pFrame = pView->GetParentFrame();
        }
    } else {
        pDocument = CreateNewDocument();
        if (!pDocument)
            return nullptr;
        bCreated = TRUE;
    }

    if (!pFrame) {
        // The document must survive the frame's creation even if its view fails.
        BOOL bAutoDelete = pDocument->m_bAutoDelete;
        pDocument->m_bAutoDelete = FALSE;
        pFrame = CreateNewFrame(pDocument, nullptr);
        // Restored before the result is checked, so the failure path leaves a reused document with
        // its own setting too.
        pDocument->m_bAutoDelete = bAutoDelete;
        if (!pFrame) {
            // Only a document made in this call is deleted; a reused one lives on.
            if (bCreated)
                delete pDocument;
            return nullptr;
        }
    }

    if (!lpszPathName) {
        SetDefaultTitle(pDocument);
        if (!bMakeVisible)
            pDocument->m_bEmbedded = TRUE;
        if (!pDocument->OnNewDocument()) {
            if (bCreated)
                pFrame->DestroyWindow();  // destroys the view and so the document
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        BOOL bWasModified = pDocument->IsModified();
        // Cleared so that, if the open fails, the flag tells whether OnOpenDocument touched the
        // contents.
        pDocument->SetModifiedFlag(FALSE);
        if (!pDocument->OnOpenDocument(lpszPathName)) {
            if (bCreated) {
                pFrame->DestroyWindow();
            } else if (!pDocument->IsModified()) {
                // The old contents are intact, so unsaved changes made before the attempt count
                // again.
                pDocument->SetModifiedFlag(bWasModified);
            } else {
                // The old contents are gone: start over with a new document.
                SetDefaultTitle(pDocument);
                if (!pDocument->OnNewDocument())
                    TRACE(L"a failed open could not be replaced by a new document\n");
            }
            return nullptr;
        }
        // Done only after a successful load, so a failed path never becomes the document's name.
        pDocument->SetPathName(lpszPathName, bAddToMRU);
    }

    CWinThread* pThread = AfxGetThread();
    // A main window that is already set is kept; only the first frame fills an empty slot.
    if (bCreated && pThread && !pThread->m_pMainWnd)
        pThread->m_pMainWnd = pFrame;
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}
