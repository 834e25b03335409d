// The viewer's document: it owns the one book for its whole life and adapts the framework's
// document protocol to it. Local files, documents handed over in memory and URLs open into the
// book; closing and reloading never ask to save, and the framework never writes the document
// (the book saves itself).
#pragma once

#include "platform/mfc/window/CDocument.h"

class CPDFBook;
class CCmdUI;

class CQuorrelDoc : public CDocument {
  DECLARE_DYNCREATE(CQuorrelDoc)
public:
  CQuorrelDoc();
  ~CQuorrelDoc() override;

  CPDFBook* GetBook() const { return book; }

  BOOL IsModified() override;
  void SetModifiedFlag(BOOL bModified = TRUE) override;
  BOOL SaveModified() override;
  BOOL OnSaveDocument(LPCWSTR lpszPathName) override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCWSTR lpszPathName) override;
  void SetPathName(LPCWSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
  void SetTitle(LPCWSTR lpszTitle) override;

  afx_msg void OnFileClose();
  afx_msg void OnReload();
  afx_msg void OnSaveDisabled();
  afx_msg void OnUpdateSave(CCmdUI* pCmdUI);
  afx_msg void OnUpdateDocumentCommand(CCmdUI* pCmdUI);

protected:
  // Tells the book's host (the view, and through it the frame) a code of the book.
  void NotifyBookView(WPARAM code);
  void HostBookInView();

  CPDFBook* book;

  DECLARE_MESSAGE_MAP()
};

// Percent-decoding of a URL query value as UTF-8 text (at most 255 characters).
CString DecodeUrlComponent(LPCWSTR text);
// The decoded "ccn" parameter of the URL's query; empty when it has none.
CString GetUrlQueryDocumentName(LPCWSTR url);
