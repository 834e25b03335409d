// A document: the data that views show. It keeps its views, its title and path, the
// modified flag, and is on the command route after its views. A document with
// m_bAutoDelete closes (and deletes itself) when its last view goes away.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/base/CPtrList.h"
#include "platform/mfc/base/CString.h"

class CView;
class CDocTemplate;
class CFrameWnd;
class CFile;
class CException;

class CDocument : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCWSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Also replaces the title with the file name, so a different title has to be set after this
    // call.
    virtual void SetPathName(LPCWSTR lpszPathName, BOOL bAddToMRU = TRUE);
    void ClearPathName();
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL bModified = TRUE);

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const;
    // Moves rPosition to the next view and makes it null after the last one; rPosition must not be
    // null on entry.
    CView* GetNextView(POSITION& rPosition) const;
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);
    virtual void UpdateFrameCounts();

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCWSTR lpszPathName);
    virtual BOOL OnSaveDocument(LPCWSTR lpszPathName);
    virtual void OnCloseDocument();
    // Empty here, for a derived class to override. It runs before a load, after a failed one and
    // at closing, so an override must cope with data that is already empty.
    virtual void DeleteContents();
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    virtual void OnChangedViewList();
    virtual void ReportSaveLoadException(LPCWSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
    virtual BOOL DoSave(LPCWSTR lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();

    // TRUE from the constructor on; OnCloseDocument holds it at FALSE while it destroys the
    // frames.
    BOOL m_bAutoDelete;
    BOOL m_bEmbedded;

protected:
    CString m_strTitle;
    CString m_strPathName;
    // May be null. When set, the template is told of the document's destruction and receives the
    // commands the document does not handle.
    CDocTemplate* m_pDocTemplate;
    // Holds plain CView pointers that the document does not own; AddView and RemoveView keep each
    // view's m_pDocument in step with it.
    CPtrList m_viewList;
    BOOL m_bModified;
    friend class CDocTemplate;

    DECLARE_MESSAGE_MAP()
};
