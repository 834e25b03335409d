// The viewer's document as start-up needs it: opening a file records it (and its place in the
// recent-file list); the book that reads and draws it comes with the main view.
#pragma once

#include "platform/mfc/window/CDocument.h"

class CQuorrelDoc : public CDocument {
  DECLARE_DYNCREATE(CQuorrelDoc)
public:
  BOOL OnOpenDocument(LPCWSTR lpszPathName) override;
};
