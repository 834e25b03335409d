/*
 * Implements what document templates have in common: splitting the resource string, creating
 * documents and frames from run-time classes, and walking the open documents. How documents are
 * stored is left to derived classes, which supply GetFirstDocPosition and GetNextDoc; saving,
 * closing and matching all go through that pair. A new document gets its link back to the template
 * in AddDocument, and a new frame learns its document and view class from a creation context.
 */
#include "platform/mfc/window/CDocTemplate.h"

#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    LoadTemplate();
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    // Strings that are already loaded are kept, so calling this again does no harm.
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

// Skips index line breaks, then takes the text up to the next one or the end. With
// "Main\nDoc\n\nText", index 1 starts at 5 and ends at 8, giving "Doc"; index 2 is empty and index
// 4 does not exist, so both return FALSE with rString empty.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    rString.Empty();
    int start = 0;
    for (int i = 0; i < int(index); ++i) {
        int nl = m_strDocStrings.Find(L'\n', start);
        if (nl < 0)
            return FALSE;
        start = nl + 1;
    }
    int end = m_strDocStrings.Find(L'\n', start);
    rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    // The class is checked before the object is made because the static_cast below cannot detect a
    // wrong type.
    if (!m_pDocClass || !m_pDocClass->IsDerivedFrom(RUNTIME_CLASS(CDocument)))
        return nullptr;
    auto* pDoc = static_cast<CDocument*>(m_pDocClass->CreateObject());
    if (pDoc)
        AddDocument(pDoc);
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    if (!m_pFrameClass || !m_pFrameClass->IsDerivedFrom(RUNTIME_CLASS(CFrameWnd)))
        return nullptr;
    // The context lives on the stack, so it is valid only until LoadFrame returns.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    auto* pFrame = static_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
    if (!pFrame)
        return nullptr;
    // A frame that fails to load has deleted itself.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* pDoc = GetNextDoc(pos);
        // The first document that refuses ends the walk; those after it are not asked.
        if (!pDoc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        // The position moves on before the document is closed, so the loop does not need the
        // closed document to find the next.
        CDocument* pDoc = GetNextDoc(pos);
        pDoc->OnCloseDocument();
    }
}

CDocument* CDocTemplate::OpenDocumentFile(LPCWSTR lpszPathName, BOOL, BOOL bMakeVisible)
{
    return OpenDocumentFile(lpszPathName, bMakeVisible);
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCWSTR lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* pDoc = GetNextDoc(pos);
        // Documents without a path, such as new ones, cannot match; the comparison ignores case.
        if (!pDoc->GetPathName().IsEmpty() && pDoc->GetPathName().CompareNoCase(lpszPathName) == 0) {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
        CString path = lpszPathName;
        // Only the first of several extensions is compared: ".abc;.def" is cut to ".abc".
        int semi = ext.Find(L';');
        if (semi >= 0)
            ext = ext.Left(semi);
        if (path.GetLength() >= ext.GetLength() &&
            path.Right(ext.GetLength()).CompareNoCase(ext.GetString()) == 0)
            return yesAttemptNative;
    }
    // The fallback for a path with another extension and for a template that names none.
    return yesAttemptForeign;
}
