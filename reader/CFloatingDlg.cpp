/*
 * Runs a floating bar of picture buttons whose window takes its shape from a bitmap. Layout is the
 * centre: it reads the course kind, the fold state and the two group flags, places the buttons and
 * the window, then sets the region and the background. Toggle and the group commands change a flag
 * and call Layout again. The bar's surface counts as a caption, so the system drags it, and
 * PreTranslateMessage and WindowProc share the press state to tell a click from a drag. Button
 * clicks reach OnQuickCommand, which notifies the page and starts programs or opens lists.
 */
#include "reader/CFloatingDlg.h"

#include <algorithm>
#include <vector>

#include "platform/mfc/window/CPaintDC.h"
#include "platform/os/OsVersion.h"
#include "reader/CFullScreenFrame.h"
#include "reader/CFullScreenWnd.h"
#include "reader/ReaderFrameParts.h"
#include "reader/rules/ReaderNavRules.h"
#include "reader/skin/CVulBitButton.h"
#include "reader/skin/SkinFiles.h"
#include "shell/AppFolders.h"

const wchar_t kQuickPortalAddress[] = L"https://teacher.textbookpackage.invalid/";
const wchar_t kQuickExtensionFolder[] = L"TextbookExtension";

namespace {

// The package's programs behind the classroom group (41016, 41005 to 41008) and the extension
// buttons (41017, 41018); the special lectures of kinds 6 and 7 and the presentation.
struct QuickProgram {
  UINT id;
  const wchar_t* file;
};
const QuickProgram kPackagePrograms[] = {
    {41016, L"ClassTimer.exe"},  {41005, L"ClassDice.exe"},  {41006, L"ClassGroups.exe"},
    {41007, L"ClassPicker.exe"}, {41008, L"ClassBoard.exe"},
};
const QuickProgram kExtensionPrograms[] = {{41017, L"Extension1.exe"}, {41018, L"Extension2.exe"}};
// These paths are relative to the folder that BaseParent gives.
const wchar_t kLectureKind6[] = L"Lecture\\SpecialLecture6.pdf";
const wchar_t kLectureKind7[] = L"Lecture\\SpecialLecture7.pdf";
const wchar_t kPresentation[] = L"Lecture\\Presentation.pdf";

// Used until SetQuickBarParts gives another object. Only the pointer is kept, so that object must
// outlive its use here; passing null brings this one back.
QuickBarParts gOwnQuickParts;
QuickBarParts* gQuickParts = &gOwnQuickParts;

// IsWindow also catches a handle whose window has been destroyed. The CWnd object itself must
// still exist.
bool Live(CWnd* w) { return w && w->m_hWnd && ::IsWindow(w->m_hWnd); }

// The base folder's parent with a closing backslash.
CString BaseParent() {
  // With a base of "D:\Pack\Reader\" the result is "D:\Pack\". The trailing backslash has to go
  // first, or the search would find that one and cut nothing but it. A base without a backslash
  // gives just "\".
  CString base = gReaderApp.companionBase;
  base.TrimRight(L'\\');
  const int cut = base.ReverseFind(L'\\');
  return (cut >= 0 ? base.Left(cut) : CString()) + L"\\";
}

CString CompanionBaseFolder() {
  CString base = gReaderApp.companionBase;
  base.TrimRight(L'\\');
  return base + L"\\";
}

// Returned without a closing backslash, because the caller adds one together with the file name.
CString SkinFolder() {
  CString folder = gSkinFolder;
  folder.TrimRight(L'\\');
  return folder;
}

}  // namespace

// The default makes no list, and OpenList then shows nothing.
CWnd* QuickBarParts::MakeList(UINT, CFullScreenWnd*, CWnd*) { return nullptr; }
QuickBarParts* GetQuickBarParts() { return gQuickParts; }
void SetQuickBarParts(QuickBarParts* parts) { gQuickParts = parts ? parts : &gOwnQuickParts; }

BEGIN_MESSAGE_MAP(CFloatingDlg, CDialog)
ON_WM_NCHITTEST()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOVING()
ON_WM_HELPINFO()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CFloatingDlg::CFloatingDlg(CWnd* parent) : CDialog(kQuickBarTemplate, parent) {
  LARGE_INTEGER frequency;
  // Counter ticks per second, which QuickPressIsClick needs to turn a press's ticks into time.
  if (::QueryPerformanceFrequency(&frequency)) m_frequency = frequency.QuadPart;
}

CFloatingDlg::~CFloatingDlg() {
  // The bar owns the buttons that CreateButtons made. Each window is destroyed while its object
  // still exists, and the reference lets the loop clear the slot itself.
  for (CVulBitButton*& b : m_buttons) {
    if (b && b->m_hWnd) b->DestroyWindow();
    delete b;
    b = nullptr;
  }
  m_background.DeleteObject();
}

BOOL CFloatingDlg::DestroyWindow() {
  // The picture goes with the window; the destructor repeats this for a bar that was not destroyed
  // through this method.
  m_background.DeleteObject();
  return CDialog::DestroyWindow();
}

BOOL CFloatingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The buttons must exist before Layout runs, as Layout skips those it cannot find.
  CreateButtons();
  Layout(FALSE);
  return TRUE;
}

void CFloatingDlg::CreateButtons() {
  const CString folder = GetResourcesFolder();
  const auto& infos = kv::reader::QuickButtons();
  // A button's slot has the same index as its entry in QuickButtons, which is how Button finds it
  // again. Filled slots are skipped, so a second call makes only what is missing.
  for (size_t i = 0; i < infos.size() && i < 20; ++i) {
    if (m_buttons[i]) continue;
    auto* button = new CVulBitButton;
    // Created without a size and without WS_VISIBLE; Layout gives the button its place and shows
    // it.
    if (!button->Create(L"", WS_CHILD | BS_DEFPUSHBUTTON, CRect(0, 0, 0, 0), this, UINT(infos[i].id))) {
      delete button;
      continue;
    }
    button->LoadBitmapFile(folder + infos[i].image, kv::reader::kQuickWidth, infos[i].height, TRUE,
                           RGB(0, 255, 0));
    m_buttons[i] = button;
  }
}

// Gives null for an unknown id and for a button that could not be created, so callers must test
// the result.
CVulBitButton* CFloatingDlg::Button(UINT id) {
  const auto& infos = kv::reader::QuickButtons();
  for (size_t i = 0; i < infos.size() && i < 20; ++i)
    if (UINT(infos[i].id) == id) return m_buttons[i];
  return nullptr;
}

// keepHorizontal is TRUE for the group commands and FALSE for the first layout and for folding. It
// goes into the window's new rectangle and also decides whether an open bar is hidden while it
// moves.
void CFloatingDlg::Layout(BOOL keepHorizontal) {
  if (!m_hWnd) return;
  m_courseKind = gReaderApp.courseKind;
  const kv::reader::QuickLayoutResult layout =
      kv::reader::QuickLayout(m_courseKind, m_collapsed != 0, m_downward != 0, m_groupA != 0, m_groupB != 0);
  if (!layout.valid) {
    // Posted, not sent, so the window is destroyed only after the running call, which may be
    // OnInitDialog, has returned.
    PostMessage(WM_CLOSE, 0, 0);
    return;
  }
  RECT window;
  GetWindowRect(&window);
  // The new rectangle is worked out from where the window stands now, so a bar that was dragged
  // keeps its place as the starting point.
  const kv::reader::QuickRect place =
      kv::reader::QuickWindowRect({window.left, window.top, window.right, window.bottom}, layout,
                                  m_collapsed != 0, m_downward != 0, keepHorizontal != FALSE);
  for (const kv::reader::QuickButtonPlace& p : layout.buttons) {
    CVulBitButton* button = Button(UINT(p.id));
    if (!button || !button->m_hWnd) continue;
    if (p.visible)
      button->SetWindowPos(nullptr, 0, p.y, kv::reader::kQuickWidth, p.height,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
      button->ShowWindow(SW_HIDE);
  }
  const int width = place.right - place.left, height = place.bottom - place.top;
  if (m_collapsed) {
    SetWindowPos(nullptr, place.left, place.top, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
  } else {
    // The open bar is hidden during the move and shown again without taking the focus.
    // SWP_NOREDRAW leaves the painting to the full redraw at the end.
    if (!keepHorizontal) ShowWindow(SW_HIDE);
    SetWindowPos(nullptr, place.left, place.top, width, height, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOREDRAW);
    if (!keepHorizontal) ShowWindow(SW_SHOWNA);
  }

  // The background and the window's shape.
  firstImageRow = layout.firstImageRow;
  const CString path = GetResourcesFolder() + layout.background.c_str();
  HBITMAP image = nullptr;
  if (CheckPictureFileHeader(path))
    image = HBITMAP(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  // The region and the background both start at firstImageRow; with different rows the shape and
  // the picture would not line up.
  HRGN region = image ? RegionFromBitmap(image, layout.firstImageRow) : nullptr;
  if (!region) {
    if (image) ::DeleteObject(image);
    PostMessage(WM_CLOSE, 0, 0);
    return;
  }
  // After a successful call the system owns the region and it must not be deleted; only a refused
  // one is still ours.
  if (!::SetWindowRgn(m_hWnd, region, TRUE)) ::DeleteObject(region);
  // This has to follow the resizing above, because the copy is made in the size of the client
  // area. The picture is copied, so the loaded one can be deleted right after.
  PaintBackground(image, layout.firstImageRow);
  ::DeleteObject(image);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The caller owns the region returned. Null means that the picture could not be read, was too
// large or had no runs from firstRow down; Layout then closes the bar.
HRGN CFloatingDlg::RegionFromBitmap(HBITMAP bitmap, int firstRow) {
  BITMAP info = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) return nullptr;
  const int width = info.bmWidth, height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  // A firstRow at or past the bottom becomes the height, which leaves 0 rows and ends in null.
  firstRow = std::clamp(firstRow, 0, height);
  const int rows = height - firstRow;
  if (rows <= 0) return nullptr;
  // The rows from firstRow down, as a 32-bit top-down picture.
  // At most 4 M pixels (16 MB read back); the bar's own pictures are a small share of that, and
  // those share one buffer of the thread, read at every fold and group change.
  const size_t count = size_t(width) * size_t(height);
  if (count > (size_t(4) << 20)) return nullptr;
  static thread_local std::vector<uint32_t> shared;
  std::vector<uint32_t> own;
  // Up to 1048576 pixels (1024 by 1024, 4 MB) go into the thread's buffer, which is kept between
  // calls. A larger picture, such as 2000 by 1000, uses its own buffer, freed on return, so the
  // kept one does not grow to that size.
  std::vector<uint32_t>& pixels = count <= (size_t(1) << 20) ? shared : own;
  pixels.resize(count);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  // A negative height asks for the top row first. With 32 bits a pixel the rows have no padding,
  // so pixel x of row y is at y * width + x.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = ::GetDC(nullptr);
  // GetDIBits needs a bitmap that is not selected into a DC, so Layout calls this before
  // PaintBackground selects the same picture. Fewer rows than asked for count as a failure.
  const int got = ::GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (got != height) return nullptr;
  const std::vector<kv::reader::QuickRect> runs =
      kv::reader::QuickOpaqueRuns(pixels.data(), width, height, firstRow);
  if (runs.empty()) return nullptr;
  // Region data in blocks of kQuickRegionBlock rectangles, joined.
  HRGN result = nullptr;
  std::vector<BYTE> data;
  // The last block takes what is left: with blocks of n rectangles, 2n + 5 runs make three, the
  // last with 5.
  for (size_t start = 0; start < runs.size(); start += kv::reader::kQuickRegionBlock) {
    const size_t count = std::min(runs.size() - start, size_t(kv::reader::kQuickRegionBlock));
    // A block is a 32-byte header followed by 16 bytes for each rectangle, so 100 runs take 1632
    // bytes. Assigning also clears what the previous block left.
    data.assign(sizeof(RGNDATAHEADER) + count * sizeof(RECT), 0);
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = DWORD(count);
    header->nRgnSize = DWORD(count * sizeof(RECT));
    auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
    // Starts inside out, so the first rectangle replaces all four sides and later ones can only
    // widen them.
    RECT bounds = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (size_t i = 0; i < count; ++i) {
      const kv::reader::QuickRect& r = runs[start + i];
      rects[i] = {r.left, r.top, r.right, r.bottom};
      bounds.left = std::min(bounds.left, LONG(r.left));
      bounds.top = std::min(bounds.top, LONG(r.top));
      bounds.right = std::max(bounds.right, LONG(r.right));
      bounds.bottom = std::max(bounds.bottom, LONG(r.bottom));
    }
    header->rcBound = bounds;
    HRGN block = ::ExtCreateRegion(nullptr, DWORD(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    if (!block) continue;
    // The first block becomes the result itself; later ones are merged into it and then deleted.
    if (!result) {
      result = block;
    } else {
      ::CombineRgn(result, result, block, RGN_OR);
      ::DeleteObject(block);
    }
  }
  return result;
}

void CFloatingDlg::PaintBackground(HBITMAP image, int firstRow) {
  RECT client;
  GetClientRect(&client);
  // The old picture must go before the new one is attached, or its handle would be lost.
  m_background.DeleteObject();
  HDC screen = ::GetDC(nullptr);
  // Made from the screen DC, because a fresh memory DC would give a monochrome bitmap. A client
  // area without width or height still gets one pixel.
  HBITMAP canvas =
      ::CreateCompatibleBitmap(screen, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
  HDC target = ::CreateCompatibleDC(screen);
  HDC source = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  if (canvas && target && source) {
    // White shows wherever the picture does not reach. The canvas is selected out again before it
    // is stored, since OnPaint selects it into another DC.
    HGDIOBJ oldTarget = ::SelectObject(target, canvas);
    ::FillRect(target, &client, HBRUSH(::GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldSource = ::SelectObject(source, image);
    ::BitBlt(target, 0, 0, client.right, client.bottom, source, 0, firstRow, SRCCOPY);
    ::SelectObject(source, oldSource);
    ::SelectObject(target, oldTarget);
    m_background.Attach(canvas);
    // m_background owns the bitmap now; clearing the variable keeps the clean-up below from
    // deleting it.
    canvas = nullptr;
  }
  if (canvas) ::DeleteObject(canvas);
  if (target) ::DeleteDC(target);
  if (source) ::DeleteDC(source);
  Invalidate(FALSE);
}

void CFloatingDlg::OnPaint() {
  // Built before the test for a picture: its BeginPaint marks the window as painted, and without
  // that Windows would keep sending WM_PAINT.
  CPaintDC paint(this);
  if (!m_background.GetSafeHandle()) return;
  RECT client;
  GetClientRect(&client);
  HDC source = ::CreateCompatibleDC(paint.GetSafeHdc());
  HGDIOBJ old = ::SelectObject(source, m_background.GetSafeHandle());
  ::BitBlt(paint.GetSafeHdc(), 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

// Claims the erasing as done; OnPaint copies the stored picture over the whole client area, so a
// separate erase would only flicker.
BOOL CFloatingDlg::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CFloatingDlg::OnNcHitTest(CPoint point) {
  const LRESULT hit = CDialog::OnNcHitTest(point);
  // The system then moves the bar by any part not covered by a button. It also makes the mouse
  // messages there non-client ones, which PreTranslateMessage watches for.
  return hit == HTCLIENT ? HTCAPTION : hit;
}

void CFloatingDlg::Toggle() {
  // The direction is chosen only when the bar is about to open, from where it stands on the
  // screen. Folding keeps it, so Layout folds with the direction used for opening.
  if (m_collapsed) {
    RECT window;
    GetWindowRect(&window);
    m_downward = kv::reader::QuickOpensDownward(window.top, ::GetSystemMetrics(SM_CYSCREEN)) ? 1 : 0;
  }
  m_collapsed = !m_collapsed;
  ++toggles;
  Layout(FALSE);
}

BOOL CFloatingDlg::PreTranslateMessage(MSG* msg) {
  // Swallowed, so that Enter and Escape do not act as the dialog's OK and Cancel and Space does
  // not press the focused button.
  if (msg->message == WM_KEYDOWN &&
      (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_SPACE))
    return TRUE;
  // Only the bar's own messages count; those of its buttons pass by.
  if (msg->hwnd == m_hWnd) {
    LARGE_INTEGER now;
    switch (msg->message) {
      case WM_NCLBUTTONDOWN:
        // Notes the time and the window's place, then lets the message go on, so that the system
        // can start its move loop.
        m_captionPress = 1;
        ::QueryPerformanceCounter(&now);
        m_pressStart = now.QuadPart;
        ::GetWindowRect(m_hWnd, &m_pressRect);
        break;
      case WM_NCMOUSELEAVE:
        if (m_captionPress) {
          ::QueryPerformanceCounter(&now);
          m_pressEnd = now.QuadPart;
          // The click window is counted in seconds, not milliseconds: 400 of them.
          if (kv::reader::QuickPressIsClick(m_pressEnd - m_pressStart, m_frequency)) Toggle();
          m_captionPress = 0;
        }
        break;
      case WM_NCMOUSEMOVE:
        // A move seen here ends the press, so a later leave no longer counts as a click.
        m_captionPress = 0;
        break;
      default:
        break;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CFloatingDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class goes first, and m_hWnd is tested afterwards because its handling may have
  // destroyed the window.
  const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
  // The system's move loop is over. Where it posted no non-client leave (the press never reached
  // the queue's leave), a press that left the bar where it was is the click; one that moved it is
  // a drag. Whichever comes first, this or the leave, clears the press.
  if (message == WM_EXITSIZEMOVE && m_captionPress && m_hWnd) {
    RECT now;
    ::GetWindowRect(m_hWnd, &now);
    // Cleared before Toggle, so that a leave arriving later cannot fold the bar a second time.
    m_captionPress = 0;
    // A bar pressed at left 100 and let go at 101 was dragged and does not toggle.
    if (::EqualRect(&now, &m_pressRect)) {
      LARGE_INTEGER end;
      ::QueryPerformanceCounter(&end);
      m_pressEnd = end.QuadPart;
      if (kv::reader::QuickPressIsClick(m_pressEnd - m_pressStart, m_frequency)) Toggle();
    }
  }
  return result;
}

void CFloatingDlg::OnMoving(UINT side, LPRECT rect) {
  CDialog::OnMoving(side, rect);
  // The bar is held against the page window when there is one, otherwise against its parent. The
  // system drags to whatever is written back into rect, so changing it limits the movement.
  CWnd* parent = m_pageWnd ? static_cast<CWnd*>(m_pageWnd) : GetParent();
  if (!rect || !parent || !parent->m_hWnd) return;
  RECT bounds;
  parent->GetWindowRect(&bounds);
  const kv::reader::QuickRect r =
      kv::reader::QuickClampMoving({rect->left, rect->top, rect->right, rect->bottom},
                                   {bounds.left, bounds.top, bounds.right, bounds.bottom}, m_collapsed != 0);
  *rect = {r.left, r.top, r.right, r.bottom};
}

// Reports the help request as handled, so F1 does nothing here.
BOOL CFloatingDlg::OnHelpInfo(HELPINFO*) { return TRUE; }

// Also where Layout's failures end, through the WM_CLOSE it posts.
void CFloatingDlg::OnClose() { DestroyWindow(); }

BOOL CFloatingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Only clicks in the bar's own id range are taken; other notifications and ids go to the base
  // class.
  if (id >= kQuickFirstCommand && id <= kQuickLastCommand && HIWORD(wParam) == BN_CLICKED) {
    OnQuickCommand(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CFloatingDlg::OpenList(UINT id, CWnd*& list) {
  // A list that is already open is left as it is, neither moved nor raised.
  if (Live(list)) return;
  list = GetQuickBarParts()->MakeList(id, m_pageWnd, this);
  if (!Live(list)) {
    list = nullptr;
    return;
  }
  RECT bar, own;
  GetWindowRect(&bar);
  list->GetWindowRect(&own);
  const int height = own.bottom - own.top;
  // The list starts 230 pixels left of the bar and 50 below its top, ends at the bar's right edge
  // and keeps its own height. A bar from 1000 to 1060 with its top at 200 gives left 770, top 250
  // and width 290.
  list->SetWindowPos(nullptr, bar.left - 230, bar.top + 50, bar.right - (bar.left - 230), height,
                     SWP_NOZORDER);
  list->ShowWindow(SW_SHOW);
  list->SetFocus();
}

void CFloatingDlg::OnQuickCommand(UINT id) {
  CFullScreenWnd* page = m_pageWnd && m_pageWnd->m_hWnd ? m_pageWnd : nullptr;
  // The page gets this notice before any command is carried out; 41001 and 41011 then send a
  // second one that carries their id.
  if (page) page->SendMessage(kBookNotifyMessage, 100, 100);
  // Null without a page or when its parent is another kind of window, so the loading window is
  // shown only after a test.
  auto* frame = page ? dynamic_cast<CFullScreenFrame*>(page->GetParent()) : nullptr;
  ReaderFrameParts* parts = GetReaderFrameParts();
  const HWND owner = page ? page->m_hWnd : nullptr;
  switch (id) {
    case 41001:
    case 41011:
      if (page) page->SendMessage(kBookNotifyMessage, 100, LPARAM(id));
      break;
    case 41002: {
      const CString title = gReaderApp.textbookTitle + kCompanionReferenceSuffix;
      // A program already running is found by its window title and brought to the front instead of
      // being started again.
      if (HWND existing = parts->FindProgramWindow(nullptr, title)) {
        ::SetForegroundWindow(existing);
        break;
      }
      if (frame) frame->ShowLoadingWindow();
      CString folder = BaseParent() + kCompanionFolder + L"\\";
      parts->StartProgram(owner, folder + kCompanionReferenceProgram, CString(), CString());
      break;
    }
    case 41003:
      m_groupA = !m_groupA;
      // TRUE, because a group opening or closing is not a fold.
      Layout(TRUE);
      break;
    case 41004: {
      // Windows 2000 and XP: 5.0 and 5.1, and 5.2 for XP's 64-bit edition (the only XP this
      // 64-bit program runs on).
      const OsVersion version = osVersion();
      // Version 5.2 is turned away with a message, while 6.0 passes, and so does a version that
      // could not be found out.
      if (version.known && version.major == 5 && version.minor <= 2) {
        CString text;
        text.LoadString(6020);
        parts->Message(this, text, CString());
        break;
      }
      m_groupB = !m_groupB;
      Layout(TRUE);
      break;
    }
    case 41005:
    case 41006:
    case 41007:
    case 41008:
    case 41016:
      // The table gives the file for the id. An id added to these cases needs a row there too, or
      // its button starts nothing.
      for (const QuickProgram& p : kPackagePrograms)
        if (p.id == id)
          parts->StartProgram(owner, BaseParent() + kCompanionFolder + L"\\" + p.file, CString(), CString());
      break;
    case 41017:
    case 41018:
      for (const QuickProgram& p : kExtensionPrograms)
        if (p.id == id)
          parts->StartProgram(owner, BaseParent() + kQuickExtensionFolder + L"\\" + p.file, CString(),
                              CString());
      break;
    case 41009:
      OpenList(id, m_pLinkList);
      break;
    case 41010:
      OpenList(id, m_pBoardList);
      break;
    case 41012:
      parts->OpenAddress(kQuickPortalAddress);
      break;
    case 41015: {
      CString title;
      // The fixed title stands in when the string resource is missing, so the search below has a
      // name to look for.
      if (!title.LoadString(6016)) title = L"Course";
      if (HWND existing = parts->FindProgramWindow(nullptr, title)) {
        ::SetForegroundWindow(existing);
        break;
      }
      if (frame) frame->ShowLoadingWindow();
      // The path is quoted because a folder with a blank in its name would otherwise split into
      // several arguments.
      parts->StartProgram(owner, CompanionBaseFolder() + kCompanionViewerProgram,
                          CString(L"\"") + SkinFolder() + L"\\course.pdf\" 1 0 2", CString());
      break;
    }
    case 41019: {
      if (frame) frame->ShowLoadingWindow();
      CString parameters;
      // Uses the kind stored by the last Layout. For a kind other than 6 or 7 the parameters stay
      // empty and the viewer starts without a file.
      if (m_courseKind == 6 || m_courseKind == 7)
        parameters =
            CString(L"\"") + BaseParent() + (m_courseKind == 6 ? kLectureKind6 : kLectureKind7) + L"\" 1 0 6";
      parts->StartProgram(owner, CompanionBaseFolder() + kCompanionViewerProgram, parameters, CString());
      break;
    }
    case 41020:
      if (frame) frame->ShowLoadingWindow();
      // The presentation lies beside the base folder, while the viewer that opens it is inside it.
      parts->StartProgram(owner, CompanionBaseFolder() + kCompanionViewerProgram,
                          CString(L"\"") + BaseParent() + kPresentation + L"\" 1 0 7", CString());
      break;
    default:
      // 41013 and 41014: nothing more.
      break;
  }
}
