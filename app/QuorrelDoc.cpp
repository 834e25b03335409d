#include "app/QuorrelDoc.h"

#include "app/AppGlobals.h"

IMPLEMENT_DYNCREATE(CQuorrelDoc, CDocument)

BOOL CQuorrelDoc::OnOpenDocument(LPCWSTR lpszPathName) {
  if (!lpszPathName || !*lpszPathName) return FALSE;
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}
