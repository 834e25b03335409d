// The annotation layer's answer to the book's annotation-change notice (code 11): the editor's
// pending changes are applied, the document is marked modified while the manager holds unsaved
// annotation changes, and with the "AutoSaveAnnotation" setting a local, writable document is
// saved in place at once.
#include <windows.h>

#include <cstdint>

#include "annotations/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "layers/rules/ReadingRules.h"
#include "shell/AppGlobals.h"
#include "shell/WindowHelpers.h"

LRESULT CLayerAnnotation::OnViewNotify(WPARAM code, LPARAM value) {
  if (code != kBookAnnotsChanged || !book) return 0;
  CTavroAnnotManager* manager = Manager();
  if (!manager) return 0;
  // The high byte is the kind of change; kind 0 carries a page number, which is the layer's.
  const uint32_t kind = static_cast<uint32_t>(value) >> 24;
  if (book->IsOpen()) {
    book->FlushAnnotChanges();
    if (manager->GetModified()) book->SetModified(true);
    AutoSave();
  }
  return kind == 0 ? 1 : 0;
}

void CLayerAnnotation::AutoSave() {
  CTavroAnnotManager* manager = Manager();
  if (!manager || !gAutoSaveAnnotation || !manager->GetModified()) return;
  const bool hasUrl = !book->GetOpenSource().IsEmpty();
  const CString file = book->GetFilePath();
  const bool protectedMode = !hasUrl && IsIEProtectedMode() != FALSE;
  const DWORD attributes = file.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(file);
  const bool readOnly = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // A local document is saved in place (which clears the manager's flag); a document from an
  // address keeps its changes for its annotation file, and a read-only or protected one stays
  // modified.
  if (kv::layers::TagAutoSaveOf(true, true, hasUrl, protectedMode, readOnly) ==
      kv::layers::TagAutoSave::SaveDocument)
    book->Save(file);
  if (manager->GetModified()) book->SetModified(true);
}
