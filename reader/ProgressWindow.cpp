#include "reader/ProgressWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "platform/mfc/gdi/CDC.h"
#include "reader/rules/SkinValueParsers.h"
#include "reader/rules/SkinWindowRules.h"
#include "reader/skin/CImageCommandMap.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/CIniFile.h"
#include "shell/AppGlobals.h"

namespace {

const int kWidth = 360;
const int kHeight = 110;

using kv::reader::AnchoredStart;

// The built-in look's layout (the resource pictures' places).
const int kPanelWidth = 340, kPanelHeight = 50;
const RECT kBuiltInCancel = {321, 15, 337, 32};
const RECT kBuiltInTitle = {10, 2, 310, 20};
const RECT kBuiltInMessage = {10, 28, 310, 46};
const RECT kBuiltInBar = {10, 21, 310, 27};

}  // namespace

HBITMAP BuiltInProgressPicture(int kind) {
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kPanelWidth, -kPanelHeight, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ old = ::SelectObject(dc, bitmap);
  auto fill = [dc](RECT r, COLORREF c) {
    HBRUSH brush = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
  };
  fill({0, 0, kPanelWidth, kPanelHeight}, RGB(0, 255, 0));  // the colour key around the panel
  HBRUSH panel = ::CreateSolidBrush(RGB(52, 72, 96));
  HPEN edge = ::CreatePen(PS_SOLID, 1, RGB(96, 120, 148));
  const HGDIOBJ oldBrush = ::SelectObject(dc, panel);
  const HGDIOBJ oldPen = ::SelectObject(dc, edge);
  ::RoundRect(dc, 0, 0, kPanelWidth, kPanelHeight, 12, 12);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(panel);
  ::DeleteObject(edge);
  if (kind != 3) {
    // The bar's track, its first column in the filled colour.
    fill(kBuiltInBar, RGB(28, 40, 56));
    fill({kBuiltInBar.left, kBuiltInBar.top, kBuiltInBar.left + 1, kBuiltInBar.bottom}, RGB(64, 132, 196));
    // Cancel: a cross on a square that the hover and pushed pictures light and darken.
    const COLORREF face = kind == 1 ? RGB(96, 140, 188) : kind == 2 ? RGB(24, 36, 52) : RGB(72, 96, 124);
    fill(kBuiltInCancel, face);
    HPEN cross = ::CreatePen(PS_SOLID, 2, RGB(236, 240, 244));
    const HGDIOBJ oldCross = ::SelectObject(dc, cross);
    ::MoveToEx(dc, kBuiltInCancel.left + 4, kBuiltInCancel.top + 4, nullptr);
    ::LineTo(dc, kBuiltInCancel.right - 4, kBuiltInCancel.bottom - 5);
    ::MoveToEx(dc, kBuiltInCancel.right - 4, kBuiltInCancel.top + 4, nullptr);
    ::LineTo(dc, kBuiltInCancel.left + 4, kBuiltInCancel.bottom - 5);
    ::SelectObject(dc, oldCross);
    ::DeleteObject(cross);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return bitmap;
}

namespace {

// The program's bitmap resource of the built-in look (229 plain, 231 hover, 232 pushed, 230
// cleared), or the same picture drawn here for a program without the reader's resources.
HBITMAP BuiltInPicture(int kind) {
  static const int kResource[4] = {229, 231, 232, 230};
  if (kind < 0 || kind > 3) return nullptr;
  HBITMAP bitmap =
      static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kResource[kind]),
                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  return bitmap ? bitmap : BuiltInProgressPicture(kind);
}

}  // namespace

BEGIN_MESSAGE_MAP(CProgressDlg, CDialogSK)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg() : CDialogSK(194, nullptr) {
  if (CIniFile* ini = OpenSkinIniFile(gSkinFile)) {
    progressSkinFile = ini->GetString(L"Skin", L"ProgressBox", L"");
    CloseSkinIniFile(ini);
  }
  // The program turns the skinned look on at start-up; a skin's progress box turns it on too.
  skinned = gProgressSkinned != 0 || !progressSkinFile.IsEmpty();
}

CProgressDlg::~CProgressDlg() {
  if (m_hWnd) DestroyWindow();
  delete map;
}

void CProgressDlg::LoadSkin() {
  if (!map) map = CreateImageCommandMap();
  map->RemoveAll();
  map->m_buttonOwner = this;
  bool loaded = false;
  if (!progressSkinFile.IsEmpty() && LoadImageCommandMapFromSkin(map, progressSkinFile) == 1) {
    loaded = SetBackgroundBitmap(map->DetachPlain()) && m_bitmap;
    if (loaded) {
      if (CIniFile* ini = OpenSkinIniFile(progressSkinFile)) {
        const int alpha = kv::reader::SkinTransparencyAlpha(ini->GetInt(L"View", L"Transparency", 100));
        const CString key = ini->GetString(L"View", L"TransparentColor", L"");
        CloseSkinIniFile(ini);
        if (const auto rgb = kv::reader::ParseSkinColor(std::wstring(key.GetString(), key.GetLength())))
          SetTransparency(alpha, COLORREF(*rgb), TRUE);
      }
    }
  }
  if (!loaded) {
    // The built-in look.
    map->RemoveAll();
    SetBackgroundBitmap(BuiltInPicture(0));
    map->SetPicture(1, BuiltInPicture(1));
    map->SetPicture(2, BuiltInPicture(2));
    map->SetPicture(3, BuiltInPicture(3));
    m_splitX = 190;
    m_splitY = -1;
    SetDefaultColorKey();
    for (const auto& [id, r] : {std::pair<UINT, RECT>{kCancelId, kBuiltInCancel},
                                {kTitleId, kBuiltInTitle},
                                {kMessageId, kBuiltInMessage},
                                {kBarId, kBuiltInBar}})
      map->AddButton(CImageCommandButton::Create(r, this, WM_COMMAND, id, -1));
  }
  if (CImageCommandButton* b = map->FindButton(WM_COMMAND, kBarId)) b->m_enabled = FALSE;
  // Work that cannot stop shows no Cancel: hidden, the button takes no press and shows the
  // cleared look (a disabled hidden button would show the background's picture of it).
  if (CImageCommandButton* b = map->FindButton(WM_COMMAND, kCancelId)) b->m_visible = cancellable;
  for (UINT id : {UINT(kTitleId), UINT(kMessageId)}) {
    if (CImageCommandButton* b = map->FindButton(WM_COMMAND, id)) {
      b->m_enabled = FALSE;
      b->m_caption.Empty();
      b->m_textColor = id == kTitleId ? RGB(255, 255, 255) : RGB(200, 200, 200);
    }
  }
}

void CProgressDlg::SetTitleText(LPCWSTR text) {
  if (!skinned || !map) return;
  if (CImageCommandButton* b = map->FindButton(WM_COMMAND, kTitleId)) b->SetCaption(text ? text : L"");
}

void CProgressDlg::SetMessageText(LPCWSTR text) {
  if (!skinned || !map) return;
  if (CImageCommandButton* b = map->FindButton(WM_COMMAND, kMessageId)) b->SetCaption(text ? text : L"");
}

void CProgressDlg::PaintProgress(HDC dc) {
  CImageCommandButton* b = map ? map->FindButton(WM_COMMAND, kBarId) : nullptr;
  if (!b || !m_bitmap || !dc) return;
  const RECT r = b->MovedRect();
  HDC memory = ::CreateCompatibleDC(dc);
  const HGDIOBJ old = ::SelectObject(memory, m_bitmap);
  const int height = r.bottom - r.top;
  // The bar's rectangle from the background (the empty bar), then the filled part stretched
  // from its first column.
  ::BitBlt(dc, r.left, r.top, r.right - r.left, height, memory, b->m_rect.left, b->m_rect.top, SRCCOPY);
  const int filled = kv::reader::ProgressFilledWidth(r.right - r.left, percent);
  if (filled > 0)
    ::StretchBlt(dc, r.left, r.top, filled, height, memory, b->m_rect.left, b->m_rect.top, 1, height,
                 SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

void CProgressDlg::OnPaint() {
  if (!skinned || !map) {
    Default();
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  CDC target;
  target.Attach(dc);
  map->DrawAll(&target);
  target.Detach();
  if (percent > 1) PaintProgress(dc);
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CProgressDlg::OnPrintClient(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = Default();
  HDC dc = reinterpret_cast<HDC>(wParam);
  if (skinned && map && dc) {
    CDC target;
    target.Attach(dc);
    map->DrawAll(&target);
    target.Detach();
    if (percent > 1) PaintProgress(dc);
  }
  (void)lParam;
  return result;
}

void CProgressDlg::OnLButtonDown(UINT flags, CPoint point) {
  if (skinned && map && map->OnLButtonDown(point.x, point.y)) return;
  CDialogSK::OnLButtonDown(flags, point);
}

void CProgressDlg::OnMouseMove(UINT, CPoint point) {
  if (skinned && map && map->OnMouseMove(point.x, point.y)) return;
  Default();
}

void CProgressDlg::OnLButtonUp(UINT, CPoint point) {
  if (skinned && map && map->OnLButtonUp(point.x, point.y)) return;
  Default();
}

bool CProgressDlg::SetProgress(long long done, long long total) {
  const int shown = kv::reader::ProgressPercent(done, total);
  const ULONGLONG now = ::GetTickCount64();
  const bool moved = shown != percent && m_hWnd;
  if (moved) {
    percent = shown;
    if (!skinned || !map) bar.SetPos(percent);
    barBehind = true;
  }
  // Every new percentage reaches the screen, but work that moves the bar faster than the eye
  // follows has it drawn at most every 40 ms (and at once at its end): under Wine each drawing
  // of a layered window costs about half a millisecond.
  if (barBehind && m_hWnd && (percent >= 100 || now - lastShown >= 40)) {
    if (skinned && map) {
      HDC dc = ::GetDC(m_hWnd);
      PaintProgress(dc);
      ::ReleaseDC(m_hWnd, dc);
    } else {
      bar.UpdateWindow();
    }
    lastShown = now;
    barBehind = false;
  }
  if (moved) {
    Reposition();
    lastPump = 0;  // a new percentage always looks at the queue
  }
  // The queue is looked at when the percentage moved, else at most every 10 ms: a press on
  // Cancel is seen as soon, and work that reports every few kilobytes does not pay for a look
  // each time.
  if (cancellable && now - lastPump >= 10) {
    lastPump = now;
    PumpMessages();
  }
  return !cancelled;
}

void CProgressDlg::PumpMessages() {
  // Work that reports every few kilobytes asks often: an empty queue is answered without a look
  // at each window's messages.
  if (HIWORD(::GetQueueStatus(QS_ALLINPUT)) == 0) return;
  for (HWND target : {m_hWnd, button.m_hWnd}) {
    MSG msg;
    while (target && ::IsWindow(target) && ::PeekMessageW(&msg, target, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

void CProgressDlg::ShowCloseButton(LPCWSTR caption) {
  cancellable = true;
  if (skinned && map) {
    if (CImageCommandButton* b = map->FindButton(WM_COMMAND, kCancelId)) {
      b->m_enabled = b->m_visible = TRUE;
      b->Redraw();
    }
    return;
  }
  if (!button.m_hWnd) return;
  if (caption && *caption) button.SetWindowText(caption);
  button.EnableWindow(TRUE);
  button.ShowWindow(SW_SHOW);
}

void CProgressDlg::SetAnchor(HWND window, int horizontal, int vertical) {
  anchor = window;
  anchorHorizontal = horizontal;
  anchorVertical = vertical;
  Reposition();
}

void CProgressDlg::Reposition() {
  if (!m_hWnd || !anchor || !::IsWindow(anchor)) return;
  RECT area, mine;
  ::GetWindowRect(anchor, &area);
  ::GetWindowRect(m_hWnd, &mine);
  const int width = mine.right - mine.left;
  const int height = mine.bottom - mine.top;
  const int x = AnchoredStart(anchorHorizontal, area.left, area.right, width, mine.left);
  const int y = AnchoredStart(anchorVertical, area.top, area.bottom, height, mine.top);
  if (x != mine.left || y != mine.top)
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kStartId) {
    OnStartWork();
    return TRUE;
  }
  if (LOWORD(wParam) == kCancelId) {
    if (!cancellable) return TRUE;
    cancelled = true;
    // A Close button after the work ends only puts the window away; its owner closes it. The
    // modal run's window goes at once and ends once its worker has returned.
    if (finished || modal) ShowWindow(SW_HIDE);
    if (modal && finished) EndDialog(IDCANCEL);
    return TRUE;
  }
  return CDialogSK::OnCommand(wParam, lParam);
}

BOOL CProgressDlg::OnInitDialog() {
  CDialogSK::OnInitDialog();
  message.SubclassDlgItem(kMessageId, this);
  bar.SubclassDlgItem(kBarId, this);
  button.SubclassDlgItem(kCancelId, this);
  if (bar.m_hWnd) bar.SetRange32(0, 100);
  SetWindowText(title);
  if (skinned) {
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    ModifyStyleEx(WS_EX_DLGMODALFRAME, 0, SWP_FRAMECHANGED);
    LoadSkin();
    SetBackgroundStyle(4);
    for (int id : {int(kCancelId), int(kTitleId), int(kMessageId), int(kBarId)}) {
      if (CWnd* control = GetDlgItem(id)) {
        control->EnableWindow(FALSE);
        control->ShowWindow(SW_HIDE);
      }
    }
    if (!title.IsEmpty()) SetTitleText(title);
  } else {
    if (button.m_hWnd) {
      button.EnableWindow(TRUE);
      button.ShowWindow(cancellable ? SW_SHOW : SW_HIDE);
    }
    if (!title.IsEmpty()) SetDlgItemText(kTitleId, title);
  }
  PostMessage(WM_COMMAND, kStartId);
  CenterWindow();
  return TRUE;
}

void CProgressDlg::OnStartWork() {
  if (!worker && !workerArgument) return;  // a modeless window has no work of its own
  SetForegroundWindow();
  BringWindowToTop();
  ShowWindow(SW_SHOW);
  UpdateWindow();
  finished = false;
  percent = 0;
  workerResult = worker ? worker(workerArgument, this) : 0;
  finished = true;
  EndDialog(cancelled ? IDCANCEL : IDOK);
}

CProgressDlg* OpenProgressWindow(CWnd* parent, LPCWSTR title, bool cancellable) {
  const HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  CRect area(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  if (owner) ::GetWindowRect(owner, &area);
  const int x = area.left + (area.Width() - kWidth) / 2;
  const int y = area.top + (area.Height() - kHeight) / 2;
  auto* window = new CProgressDlg;
  window->cancellable = cancellable;
  const DWORD style = window->skinned ? WS_POPUP : WS_POPUP | WS_CAPTION | WS_BORDER;
  if (!window->CreateEx(WS_EX_TOOLWINDOW, nullptr, title ? title : L"", style, x, y, kWidth, kHeight, owner,
                        nullptr)) {
    delete window;
    return nullptr;
  }
  if (window->skinned) {
    window->LoadSkin();
    window->SetBackgroundStyle(4);
    if (window->m_bitmap) {
      const int left = area.left + (area.Width() - window->m_bitmapWidth) / 2;
      const int top = area.top + (area.Height() - window->m_bitmapHeight) / 2;
      window->SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    window->SetTitleText(title);
  }
  CRect client;
  window->GetClientRect(&client);
  const HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
  const int barRight = client.right - 10 - 80;
  // The plain look's controls; the skinned look keeps them hidden and disabled.
  const DWORD shown = window->skinned ? WS_DISABLED : WS_VISIBLE;
  window->message.Create(L"", WS_CHILD | shown | SS_LEFT | SS_ENDELLIPSIS,
                         CRect(10, 10, client.right - 10, 30), window, 1);
  window->message.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
  window->bar.Create(WS_CHILD | shown, CRect(10, 40, cancellable ? barRight : client.right - 10, 60), window,
                     3);
  window->bar.SetRange32(0, 100);
  window->button.Create(
      L"Cancel", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | (cancellable && !window->skinned ? WS_VISIBLE : 0),
      CRect(barRight + 8, 36, client.right - 10, 64), window, CProgressDlg::kCancelId);
  window->button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
  window->ShowWindow(SW_SHOWNOACTIVATE);
  window->UpdateWindow();
  return window;
}

void SetProgressMessage(CProgressDlg* window, LPCWSTR text) {
  if (!window || !window->m_hWnd) return;
  window->message.SetWindowText(text ? text : L"");
  window->message.UpdateWindow();
  window->SetMessageText(text);
}

void SetProgressPosition(CProgressDlg* window, long long done, long long total) {
  if (!window || !window->m_hWnd) return;
  window->SetProgress(done, total);
  window->UpdateWindow();
}

void AnchorProgressWindow(CProgressDlg* window, HWND anchor, int horizontal, int vertical) {
  if (window && window->m_hWnd) window->SetAnchor(anchor, horizontal, vertical);
}

bool IsProgressCancelled(CProgressDlg* window) {
  if (!window) return true;
  if (window->cancellable && window->m_hWnd) window->PumpMessages();
  return window->cancelled;
}

void CloseProgressWindow(CProgressDlg* window) {
  if (!window) return;
  if (window->m_hWnd) {
    window->ShowWindow(SW_HIDE);
    window->DestroyWindow();
  }
  delete window;
}

int RunProgressWindow(LPCWSTR title, ProgressWindowWorker worker, void* job, HWND parent) {
  {
    CProgressDlg dialog;
    dialog.m_pParentWnd = parent ? CWnd::FromHandle(parent) : AfxGetMainWnd();
    dialog.modal = true;
    dialog.cancellable = true;
    dialog.title = title ? title : L"";
    dialog.worker = worker;
    dialog.workerArgument = job;
    const INT_PTR ended = dialog.DoModal();
    if (ended != -1) {
      if (parent && ::IsWindow(parent)) ::SetForegroundWindow(parent);
      return ended == IDOK ? dialog.workerResult : ended == IDCANCEL ? -1 : -2;
    }
  }
  // Without the template the same run goes through a window made without one.
  CProgressDlg* window = OpenProgressWindow(parent ? CWnd::FromHandle(parent) : nullptr, title, true);
  if (!window) return -2;
  const bool wasEnabled = parent && ::IsWindowEnabled(parent);
  if (wasEnabled) ::EnableWindow(parent, FALSE);
  const int result = worker ? worker(job, window) : 0;
  window->finished = true;
  const bool cancelled = window->cancelled;
  // The parent takes input again before the window goes, so that activation returns to it.
  if (wasEnabled) ::EnableWindow(parent, TRUE);
  CloseProgressWindow(window);
  if (parent && ::IsWindow(parent)) ::SetForegroundWindow(parent);
  return cancelled ? -1 : result;
}
