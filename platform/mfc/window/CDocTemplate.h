// A document template: the resources (menu, icon, title strings) and the run-time
// classes of the document, frame and view that make up one kind of document.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/base/CString.h"

class CDocument;
class CFrameWnd;

// An abstract base: a derived template supplies the document list, the opening of files and the
// default titles.
class CDocTemplate : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The parts of the template's string resource, separated by '\n'.
    enum DocStringIndex {
        // The value is the number of line breaks GetDocString skips, so the order here must stay
        // that of the resource string.
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    // Ordered from the weakest match to the strongest, so values can be compared. The base
    // MatchDocType returns only the last three.
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };

    ~CDocTemplate() override;

    // A null position means there are no documents and ends the loops in the base class.
    virtual POSITION GetFirstDocPosition() const = 0;
    // Must advance rPos, setting it to null after the last document, or those loops would not end.
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    // The base version only sets the document's pointer to this template; it keeps no list.
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual CDocument* OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual CDocument* OpenDocumentFile(LPCWSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible);
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;
    virtual Confidence MatchDocType(LPCWSTR lpszPathName, CDocument*& rpDocMatch);

    UINT m_nIDResource;
    // The three classes are tested or passed on when a document or frame is created, not in the
    // constructor.
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass);
    virtual void LoadTemplate();
};
