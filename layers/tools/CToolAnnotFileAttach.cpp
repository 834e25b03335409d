/*
 * Asks for a file at a click, embeds it in the book and makes an icon annotation for it. The
 * embedding comes first because AddOrDrop needs its number, and only a kept annotation switches to
 * the hand tool.
 */
#include "layers/tools/CToolAnnotFileAttach.h"

#include <windows.h>

#include <string>

#include "annotations/CTavroFileAttachAnnot.h"
#include "book/CPDFBook.h"
#include "layers/tools/ToolPrompts.h"
#include "platform/mfc/window/CWnd.h"

// Label and pattern are split by a bar, and two bars end the list.
const wchar_t kAttachFileFilter[] = L"All File(*.*)|*.*||";

CToolAnnotFileAttach::CToolAnnotFileAttach(CPDFBook* book, CWnd* host)
    : CToolAnnotCreator(book, host, kToolAnnotFileAttach) {
  cursor = LoadToolCursor(kCursorCrossHair);
}

BOOL CToolAnnotFileAttach::OnLButtonDown(UINT, POINT point) {
  if (!HasAnnotManager()) return FALSE;
  if (!book->IsOpen() || !host || !host->m_hWnd) return TRUE;
  const HCURSOR previous = SetGestureCursor(kCursorCrossHair);
  const PagePoint at = PagePointAt(point.x, point.y);
  CString path;
  bool made = false;
  if (GetToolPrompts()->ChooseOpenFile(kAttachFileFilter, kToolOpenFileOptions, host, &path)) {
    // A file the book cannot embed (empty, unreadable, too large) gives no attachment: the icon
    // would carry nothing.
    const int embedded = book->AttachFile(path);
    if (embedded != 0) {
      if (CTavroFileAttachAnnot* annot = CTavroFileAttachAnnot::Create(at.x, at.y, at.x + 10, at.y + 10)) {
        const std::wstring full = static_cast<LPCWSTR>(path);
        // C:\Docs\a.pdf gives a.pdf, and a path without a backslash is kept whole.
        const size_t slash = full.rfind(L'\\');
        annot->fileName = slash == std::wstring::npos ? full : full.substr(slash + 1);
        annot->SetPage(book->GetCurrentPage());
        made = AddOrDrop(annot, embedded, 0) != -1;
      }
    }
  }
  ::SetCursor(previous);
  // Posted, so the tool switch waits until this handler has returned.
  if (made) host->PostMessage(WM_COMMAND, kToolHand, 0);
  return TRUE;
}
