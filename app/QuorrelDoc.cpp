#include "app/QuorrelDoc.h"

#include "forms/FileExists.h"

IMPLEMENT_DYNCREATE(CQuorrelDoc, CDocument)

BOOL CQuorrelDoc::OnOpenDocument(LPCWSTR lpszPathName) {
  // A path that names nothing is not opened (nor listed among the recent files).
  if (!lpszPathName || !*lpszPathName || !FileExists(lpszPathName)) return FALSE;
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}
