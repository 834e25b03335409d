// Annotation files: Export and Import Annotations as FDF, XFDF or the talk list's annotation
// XML, the highlight file in the configuration folder, and the annotation file of a document
// opened from an address (which cannot be saved in place).
#include <windows.h>

#include <string>
#include <vector>

#include "annotations/AnnotFolders.h"
#include "annotations/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/StringHashMap.h"
#include "layers/CLayerBookmark.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/rules/AnnotNoticeRules.h"
#include "layers/tools/ToolPrompts.h"
#include "platform/mfc/window/CWnd.h"
#include "services/files/FileUtils.h"
#include "talk/CTalkClient.h"

using kv::layers::AnnotFileFormat;

namespace {

constexpr UINT kStringExportTitle = 3488;
constexpr UINT kStringImportTitle = 3491;
constexpr UINT kStringXmlFilterItem = 3492;
// The import methods here send this with kBookAnnotsChanged whether or not anything was imported.
const LPARAM kAnnotsReloaded = 0x10FFFFFF;

// An empty path counts as missing. The attributes alone are asked for, so a folder of that name
// counts as existing too.
bool Exists(const CString& path) {
  return !path.IsEmpty() && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// If the string resource cannot be loaded, the filter is built with an empty item text, so the
// dialogs still get a filter.
CString FileFilter() {
  CString item;
  if (!item.LoadString(kStringXmlFilterItem)) item.Empty();
  return CString(kv::layers::AnnotFileFilter(static_cast<LPCWSTR>(item)).c_str());
}

CString KeyOf(const CString& text) {
  wchar_t key[64] = {};
  PercentEncodeURL(text, key);
  return CString(key);
}

}  // namespace

// An empty result means there is no highlight file, either because no book is set or because no
// name comes from its path. No separator is added between folder and name, so one of the two has
// to bring it.
CString CLayerAnnotation::GetHighlightFdfPath() {
  if (!book) return CString();
  const std::wstring name = kv::layers::HighlightFdfName(static_cast<LPCWSTR>(book->GetFilePath()));
  if (name.empty()) return CString();
  return GetConfigFolder() + name.c_str();
}

// Works on the book passed in, which hides the layer's member of the same name. The encoded open
// source goes into the path, so one source gives the same file each time.
CString CLayerAnnotation::GetRemoteAnnotXmlPath(CPDFBook* book) {
  if (!book) return CString();
  return CString(kv::layers::RemoteAnnotXmlPath(static_cast<LPCWSTR>(GetAnnotationDataFolder()),
                                                static_cast<LPCWSTR>(KeyOf(book->GetOpenSource())))
                     .c_str());
}

// False also covers the case of nothing to save: an unmodified manager returns before the write,
// so false alone does not mean that a write failed.
bool CLayerAnnotation::SaveRemoteAnnotXml(CPDFBook* book) {
  auto* manager = book ? dynamic_cast<CTavroAnnotManager*>(book->annotManager) : nullptr;
  auto* talks = book ? dynamic_cast<CTalkClient*>(book->GetTalkClient()) : nullptr;
  if (!book || !book->IsOpen() || !manager || !manager->GetModified() || !talks) return false;
  // A failed write keeps both flags, so that the next change tries again.
  if (talks->SaveTalksXml(GetRemoteAnnotXmlPath(book)) <= 0) return false;
  talks->modified = FALSE;
  manager->SetModified(false);
  return true;
}

void CLayerAnnotation::ExportHighlightsFdf(const CString& path) {
  if (!book || !book->IsOpen() || !Manager() || path.IsEmpty()) return;
  // The map's key names the annotation subtype to export. The stored value 1 is a marker and must
  // not be followed as a pointer.
  StringHashMap filter(true, 7);
  filter.add(new ByteString("Highlight"), reinterpret_cast<void*>(1));
  book->ExportAnnotsFdf(path, &filter);
}

// A missing file is not an error: the import is skipped, but the notice and the repaint still go
// out.
void CLayerAnnotation::ImportFdfIfPresent(const CString& path) {
  CTavroAnnotManager* manager = Manager();
  if (!book || !book->IsOpen() || !manager) return;
  if (Exists(path) && book->ImportAnnotsFdf(path) > 0) {
    manager->SetModified(true);
    book->SetModified(true);
  }
  Notify(kBookAnnotsChanged, kAnnotsReloaded, true);
  Repaint(TRUE);
}

// The result is to be tested for being above zero: XFDF gives just 1 or 0, while FDF passes on
// whatever ExportAnnotsFdf returned.
int CLayerAnnotation::ExportAnnotsToFile(const CString& path, bool xfdf) {
  if (!book || !book->IsOpen() || !Manager()) return 0;
  // Talk appearances are brought up to date before either format is written, otherwise the file
  // could carry older ones.
  UpdateTalkAppearances(nullptr);
  if (xfdf) return book->ExportAnnotsXfdf(path) ? 1 : 0;
  return book->ExportAnnotsFdf(path, nullptr);
}

// True means that at least one annotation came in. A file that yields none returns false, the same
// as a failed import.
bool CLayerAnnotation::ImportAnnotsFromFile(const CString& path, bool xfdf) {
  CTavroAnnotManager* manager = Manager();
  if (!book || !book->IsOpen() || !manager) return false;
  const int count = xfdf ? book->ImportAnnotsXfdf(path) : book->ImportAnnotsFdf(path);
  if (count > 0) {
    book->FlushAnnotChanges();
    manager->SetModified(true);
    book->SetModified(true);
  }
  Notify(kBookAnnotsChanged, kAnnotsReloaded, true);
  Repaint(TRUE);
  return count > 0;
}

// Applies the XML through the book's talks instead of an annotation importer. The modified flags
// are not set here; ImportAnnots sets them from the returned count.
int CLayerAnnotation::ImportXmlAnnots(LPCWSTR path) {
  if (!book || !book->IsOpen()) return 0;
  const int count = book->ApplyTalksToAnnotations(path);
  book->FlushAnnotChanges();
  return count;
}

// Outside protected mode the chosen path is written directly. In protected mode the export goes to
// a temporary file first, and the dialogs then carry it to the chosen place.
void CLayerAnnotation::ExportAnnots() {
  if (!book || !book->IsOpen() || !Manager()) return;
  const CString title = ToolText(kStringExportTitle, L"\xC8FC\xC11D \xB0B4\xBCF4\xB0B4\xAE30");
  const CString filter = FileFilter();
  BookmarkFileDialogs* dialogs = GetBookmarkFileDialogs();
  CTalkClient* talks = TalkClient();
  if (!dialogs->IsProtectedMode()) {
    CString path;
    if (!dialogs->ChooseSaveFile(host, title, filter, L"fdf", &path)) return;
    UpdateTalkAppearances(nullptr);
    // The chosen path decides the format. An unrecognised one writes nothing and ends without a
    // message.
    switch (kv::layers::AnnotFileFormatOfPath(static_cast<LPCWSTR>(path))) {
      case AnnotFileFormat::Fdf:
        book->ExportAnnotsFdf(path, nullptr);
        break;
      case AnnotFileFormat::Xfdf:
        book->ExportAnnotsXfdf(path);
        break;
      case AnnotFileFormat::Xml:
        if (talks) talks->SaveTalksXml(path);
        break;
      default:
        break;
    }
    return;
  }
  wchar_t chosen[MAX_PATH + 1] = {};
  HANDLE state = dialogs->ShowProtectedSaveDialog(host ? host->m_hWnd : nullptr, filter, L"fdf", chosen);
  // A null state means there is no pending save to finish. Past this point the state is handed
  // back exactly once, to SaveProtectedFile or to CancelProtectedSave.
  if (!state) return;
  const std::wstring extension = kv::layers::ProtectedModeExtension(chosen);
  // A book with an open source is keyed by it; one without is keyed by its file path.
  const CString key = book->GetOpenSource().IsEmpty() ? book->GetFilePath() : book->GetOpenSource();
  const CString temporary = book->GetTempFilePath(key, extension.c_str());
  UpdateTalkAppearances(nullptr);
  // Stays 0 for an unknown format or when there is no talk client, which leads to the cancel
  // branch below.
  int written = 0;
  switch (kv::layers::AnnotFileFormatOfExtension(extension)) {
    case AnnotFileFormat::Fdf:
      written = book->ExportAnnotsFdf(temporary, nullptr);
      break;
    case AnnotFileFormat::Xfdf:
      written = book->ExportAnnotsXfdf(temporary) ? 1 : 0;
      break;
    case AnnotFileFormat::Xml:
      written = talks ? talks->SaveTalksXml(temporary) : 0;
      break;
    default:
      break;
  }
  if (written > 0 && !temporary.IsEmpty())
    dialogs->SaveProtectedFile(state, temporary);
  else
    dialogs->CancelProtectedSave(state);
}

void CLayerAnnotation::ImportAnnots() {
  CTavroAnnotManager* manager = Manager();
  if (!book || !book->IsOpen() || !manager) return;
  const CString title = ToolText(kStringImportTitle, L"\xC8FC\xC11D \xAC00\xC838\xC624\xAE30");
  std::vector<CString> paths;
  int total = 0;
  // Leaving the dialog without a choice skips the loop, but the notice and repaint at the end
  // still run.
  if (GetBookmarkFileDialogs()->ChooseOpenFiles(host, title, FileFilter(), L"fdf", &paths)) {
    for (const CString& path : paths) {
      int count = 0;
      switch (kv::layers::AnnotFileFormatOfPath(static_cast<LPCWSTR>(path))) {
        case AnnotFileFormat::Fdf:
          count = book->ImportAnnotsFdf(path);
          break;
        case AnnotFileFormat::Xfdf:
          count = book->ImportAnnotsXfdf(path);
          break;
        case AnnotFileFormat::Xml:
          count = ImportXmlAnnots(path);
          break;
        default:
          break;
      }
      // Zero and negative results are left out, so one failing file does not reduce the others:
      // results of 3, -1 and 2 give a total of 5.
      if (count > 0) total += count;
    }
    // Flushing and flagging happen once for the whole batch, and not at all when no file brought
    // anything in.
    if (total > 0) {
      book->FlushAnnotChanges();
      manager->SetModified(true);
      book->SetModified(true);
    }
  }
  Notify(kBookAnnotsChanged, kAnnotsReloaded, true);
  Repaint(TRUE);
}
