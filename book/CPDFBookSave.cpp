// Saving the open document: in place through the update layer, or as a copy beside which the
// book then goes on.
#include "book/CPDFBook.h"

#include "book/engine/CMyPDF.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfDocument.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/StringConversion.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

namespace {

// The system's text for the engine's last file error, in a message box; nothing when the
// engine recorded none or the system has no text for it.
void ShowFileError() {
  if (lastFileError == 0) return;
  const CString message = GetSystemErrorText(static_cast<DWORD>(lastFileError));
  if (!message.IsEmpty()) AfxMessageBox(message, MB_OK | MB_ICONWARNING);
}

// The text after the last backslash, "/" read as "\".
CString FileNameOf(CString path) {
  path.Replace(L'/', L'\\');
  return path.Mid(path.ReverseFind(L'\\') + 1);
}

}  // namespace

void CPDFBook::ClearModified() {
  modified = 0;
  if (userTags) userTags->SetModified(false);
  if (annotManager) annotManager->SetModified(false);
}

int CPDFBook::Save(LPCWSTR path) {
  if (!path || !*path || !IsOpen() || streamState == 1) return 0;
  StopBackgroundWork();
  lastFileError = 0;
  if (IsOwnFile(path)) {
    // An edit is written by the update layer or not at all: without one the edit stays unsaved
    // and the save fails, rather than answer success with nothing written.
    int result = modified ? 0 : 1;
    if (modified && updater) {
      OsLockGuard guard(pdf->GetDocLock());
      result = updater->saveUpdateInfo(CW2A(path, CP_UTF8), 1) >= 1 ? 1 : 0;
    }
    if (result) {
      // The file holds edits that the book's own bytes (read before the save) do not: a copy
      // written later must come through the update layer too.
      if (modified) savedEditsBeyondBase = true;
      ClearModified();
      return 1;
    }
  } else if (SaveCopyAs(path) >= 1 && pdf->ReopenFrom(path)) {
    if (!sourcePath.IsEmpty() && !tempFolder.IsEmpty()) DeleteFileW(tempFolder + L"\\doc.tmp");
    if (displayName == sourcePath) {
      displayName = FileNameOf(path);
      if (displayName.IsEmpty()) displayName = L"Tavro Reader";
    }
    sourcePath.Empty();
    streamState = 0;
    ClearModified();
    return 1;
  } else {
    // SaveCopyAs has reported its own failure.
    return 0;
  }
  ShowFileError();
  return 0;
}

bool CPDFBook::IsOwnFile(LPCWSTR path) {
  const CString filePath = GetFilePath();
  if (!filePath.IsEmpty() && filePath.CompareNoCase(path) == 0) return true;
  // Another spelling of the same file (a short name, '/', a link).
  return updater && updater->isDocumentFile(CW2A(path, CP_UTF8)) != 0;
}

int CPDFBook::SaveCopyAs(LPCWSTR path) {
  if (!path || !*path || streamState == 1 || !IsOpen()) return 0;
  // A copy onto the open file itself is the document: it is saved when it has an edit (or the
  // save's failure answered), and left alone when it has none.
  if (IsOwnFile(path)) return modified ? Save(path) : 1;
  StopBackgroundWork();
  lastFileError = 0;
  // A read-only file is the user's choice: it is neither written over nor stripped of the
  // attribute (replacing it would take the new file's plain attributes).
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    lastFileError = ERROR_ACCESS_DENIED;
    ShowFileError();
    return 0;
  }
  if (modified && !updater) return 0;  // an edit that cannot be written would be lost silently
  const CStringA target(CW2A(path, CP_UTF8));
  int result = 0;
  {
    OsLockGuard guard(pdf->GetDocLock());
    // Appearances made for annotations that had none are held by the writer without counting
    // as an edit of the reader's: a copy carries them all the same.
    const bool held = writer && writer->countChangedObjects() > 0;
    if ((modified || savedEditsBeyondBase || held) && updater) {
      result = updater->saveUpdateInfo(target, 1) >= 1 ? 1 : 0;
    } else {
      BaseStream* stream = GetPDFDoc()->getBaseStream();
      ByteString name(static_cast<const char*>(target));
      result = stream && stream->saveToFile(&name, 0, nullptr) ? 1 : 0;
    }
  }
  if (result < 1) ShowFileError();
  return result;
}
