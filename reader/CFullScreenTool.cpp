#include "reader/CFullScreenTool.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CPaintDC.h"
#include "reader/ReaderFrameParts.h"
#include "reader/skin/CImageCommandMap.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/CIniFile.h"
#include "shell/AppFolders.h"

ReaderBarSkin ReadReaderBarSkin(LPCWSTR skinFile, int alignmentDefault, int cropModeDefault) {
  ReaderBarSkin skin;
  skin.alignment = alignmentDefault;
  skin.cropMode = cropModeDefault;
  CIniFile* ini = skinFile && *skinFile ? OpenSkinIniFile(skinFile) : nullptr;
  if (!ini) return skin;
  skin.splitX = ini->GetInt(L"Buttons", L"AnchorX", -1);
  skin.splitY = ini->GetInt(L"Buttons", L"AnchorY", -1);
  skin.cropMode = ini->GetInt(L"Buttons", L"Align", cropModeDefault);
  skin.alignment = ini->GetInt(L"View", L"Docked", 4);
  if (skin.alignment == 0) {
    skin.transparency = kv::reader::ClampBarTransparency(ini->GetInt(L"View", L"Transparency", 100));
    const CString color = ini->GetString(L"View", L"TransparentColor", L"");
    if (const auto parsed = kv::reader::ParseBarTransparentColor(static_cast<LPCWSTR>(color))) {
      skin.color = COLORREF(*parsed);
      skin.useColorKey = TRUE;
    }
  }
  CloseSkinIniFile(ini);
  return skin;
}

BEGIN_MESSAGE_MAP(CFullScreenTool, CDialogSK)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATE()
ON_MESSAGE(CFullScreenTool::kRelayerMessage, OnRelayer)
ON_EN_SETFOCUS(CFullScreenTool::kPageEditId, OnPageEditSetFocus)
ON_BN_CLICKED(CFullScreenTool::kGoButtonId, OnGoClicked)
END_MESSAGE_MAP()

CFullScreenTool::CFullScreenTool() : CDialogSK(kTemplate, nullptr), m_pageEdit(nullptr, 32801) {}

CFullScreenTool::CFullScreenTool(CWnd* frame, const CString& skinFile, int alignment)
    : CDialogSK(kTemplate, frame), m_skinFile(skinFile), m_pageEdit(frame, 32801), m_frame(frame) {
  m_map = CreateImageCommandMap();
  const ReaderBarSkin skin = ReadReaderBarSkin(skinFile, alignment, m_cropMode);
  skinAlignment = skin.alignment;
  m_splitX = skin.splitX;
  m_splitY = skin.splitY;
  m_cropMode = skin.cropMode;
  m_transparency = skin.transparency;
  m_transparentColor = skin.color;
  m_useColorKey = skin.useColorKey;
}

CFullScreenTool::~CFullScreenTool() {
  m_closing = TRUE;
  delete m_map;
}

CWnd* CFullScreenTool::Frame() const {
  if (m_frame && m_frame->GetSafeHwnd()) return m_frame;
  return m_hWnd ? GetParent() : nullptr;
}

BOOL CFullScreenTool::CreateBar(CWnd* frame) {
  if (frame) m_frame = frame;
  if (!m_map) m_map = CreateImageCommandMap();
  if (readerMode == 1 || readerMode == 2) return Create(kTemplate, frame);
  if (readerMode == 3) return Create(kClipTemplate, frame);
  return FALSE;
}

BOOL CFullScreenTool::OnInitDialog() {
  CDialog::OnInitDialog();
  m_built = TRUE;
  if (::GetDlgItem(m_hWnd, kPageEditId)) m_pageEdit.SubclassDlgItem(kPageEditId, this);
  BuildButtons();
  SetBackgroundStyle(5);
  if (LayeredWindowsAvailable()) {
    if (m_transparency < 100)
      SetTransparency(kv::reader::SkinTransparencyAlpha(m_transparency), m_transparentColor, m_useColorKey);
    else if (m_useColorKey)
      SetTransparency(255, m_transparentColor, m_useColorKey);
  }
  // The course table's combos belong to the clip reader; the textbook reader hides them.
  for (int id : {6095, 6096, 6097})
    if (HWND combo = ::GetDlgItem(m_hWnd, id)) {
      ::EnableWindow(combo, readerMode == 2 || readerMode == 3);
      if (readerMode != 2 && readerMode != 3) ::ShowWindow(combo, SW_HIDE);
    }
  return TRUE;
}

void CFullScreenTool::BuildButtons() {
  if (!m_map) return;
  m_map->RemoveAll();
  m_map->m_buttonOwner = GetParent();
  m_widthClass = 0;
  LayoutMainMenu(1, 1);
  CImageCommandButton* pageNo = m_map->FindButton(WM_COMMAND, 1099);
  if (pageNo) {
    pageNo->m_enabled = FALSE;
    pageNo->SetCaption(L"1");
    pageNo->m_align = 6;
    pageNo->m_visible = FALSE;
    if (m_pageEdit.m_hWnd) {
      const RECT r = pageNo->MovedRect();
      m_pageEdit.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
      if (CFont* font = pageNo->CreateCaptionFont(this)) m_pageEdit.SetFont(font);
    }
  } else if (m_pageEdit.m_hWnd) {
    m_pageEdit.ShowWindow(SW_HIDE);
  }
  if (CImageCommandButton* total = m_map->FindButton(WM_COMMAND, 32914)) {
    total->m_enabled = FALSE;
    total->CreateCaptionFont(this);
  }
  if (CImageCommandButton* zoom = m_map->FindButton(WM_COMMAND, 32816)) {
    zoom->m_enabled = FALSE;
    zoom->SetCaption(L"");
    zoom->m_align = 6;
    zoom->CreateCaptionFont(this);
  }
  if (CImageCommandButton* title = m_map->FindButton(WM_COMMAND, 32921)) {
    title->m_enabled = FALSE;
    title->CreateCaptionFont(this);
    if (CWnd* frame = Frame()) {
      CString text;
      frame->GetWindowText(text);
      title->SetCaption(text);
    }
  }
  if (CImageCommandButton* logo = m_map->FindButton(WM_COMMAND, 32903)) {
    if (HBITMAP picture = LoadSkinLogo(L"FullScreen")) {
      logo->SetImage(picture);
      logo->m_hoverStrip = logo->m_pushedStrip = nullptr;
    }
  }
  for (UINT id : {32932u, 32933u})
    if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, id)) b->m_visible = FALSE;
}

void CFullScreenTool::LayoutMainMenu(int onePage, int unlocked) {
  m_transparency = 100;
  m_transparentColor = RGB(0, 255, 0);
  m_useColorKey = TRUE;
  CWnd* frame = Frame();
  if (!frame || !frame->GetSafeHwnd() || !m_map) return;
  if (readerMode == 1) {
    RECT client;
    frame->GetClientRect(&client);
    const kv::reader::BarWidthClass cls = kv::reader::BarWidthClassOf(client.right - client.left);
    if (int(cls) == m_widthClass) return;
    m_widthClass = int(cls);
    m_map->RemoveAll();
    ++m_buildCount;
    const int course = gReaderApp.courseKind;
    const kv::reader::BarPictures pictures =
        kv::reader::TopMenuPictures(cls, course, onePage == 1, unlocked == 1);
    if (!pictures.normal.empty()) {
      const CString folder = GetResourcesFolder();
      if (!SetBackgroundImage(folder + pictures.normal.c_str())) FreeBackground();
      m_map->LoadStateBitmap(1, folder + pictures.hover.c_str());
      m_map->LoadStateBitmap(2, folder + pictures.hover.c_str());
    }
    for (const kv::reader::BarButton& b : kv::reader::TopMenuButtons(cls, course)) {
      const RECT r = {b.rect.left, b.rect.top, b.rect.right, b.rect.bottom};
      if (CImageCommandButton* button =
              CImageCommandButton::Create(r, frame, WM_COMMAND, b.commandId, b.toggle)) {
        button->m_notifyOwner = frame;
        m_map->AddButton(button);
      }
    }
    if (m_hWnd) {
      RECT own;
      GetClientRect(&own);
      ApplyOffsets(own.right, own.bottom);
      Invalidate();
    }
  } else if (readerMode == 3) {
    m_stretchToMainWindow = TRUE;
    SetBackgroundImage(GetResourcesFolder() + L"Main\\btn_tool_popup_up.bmp");
  }
}

void CFullScreenTool::UpdateTitleAndWindowButtons() {
  if (!m_map) return;
  CWnd* frame = Frame();
  if (CImageCommandButton* title = m_map->FindButton(WM_COMMAND, 32921); title && frame) {
    CString text;
    frame->GetWindowText(text);
    title->SetCaption(text);
  }
  const bool maximised = frame && frame->GetSafeHwnd() && ::IsZoomed(frame->GetSafeHwnd());
  if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 32932)) b->m_visible = !maximised;
  if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 32933)) b->m_visible = maximised;
  if (m_hWnd) Invalidate();
}

void CFullScreenTool::OnPaint() {
  CPaintDC paint(this);
  if (m_built && m_map) m_map->DrawAll(&paint);
}

BOOL CFullScreenTool::OnEraseBkgnd(CDC* dc) { return CDialogSK::OnEraseBkgnd(dc); }

void CFullScreenTool::OnLButtonDown(UINT flags, CPoint point) {
  if (m_built && m_map && m_map->OnLButtonDown(point.x, point.y)) return;
  CDialogSK::OnLButtonDown(flags, point);
}

void CFullScreenTool::OnMouseMove(UINT flags, CPoint point) {
  if (m_built && m_map && m_map->OnMouseMove(point.x, point.y)) return;
  Default();
}

void CFullScreenTool::OnLButtonUp(UINT flags, CPoint point) {
  if (m_built && m_map && m_map->OnLButtonUp(point.x, point.y)) return;
  Default();
}

void CFullScreenTool::OnSize(UINT type, int cx, int cy) {
  CDialogSK::OnSize(type, cx, cy);
  ApplyOffsets(cx, cy);
}

void CFullScreenTool::ApplyOffsets(int cx, int cy) {
  if (!m_built || !m_map) return;
  m_cropMode = 1;
  m_splitX = kv::reader::ClampBarSplit(m_splitX, m_bitmapWidth);
  m_splitY = kv::reader::ClampBarSplit(m_splitY, m_bitmapHeight);
  const int dx = cx >= m_bitmapWidth ? (cx - m_bitmapWidth) / 2 : 0;
  const int dy = cy > m_bitmapHeight ? cy - m_bitmapHeight : 0;
  m_map->SetOffset(1, m_splitX, m_splitY, dx, dy);
  if (CImageCommandButton* pageNo = m_map->FindButton(WM_COMMAND, 1099); pageNo && m_pageEdit.m_hWnd) {
    const RECT r = pageNo->MovedRect();
    RECT now;
    m_pageEdit.GetWindowRect(&now);
    ScreenToClient(&now);
    if (!::EqualRect(&now, &r)) m_pageEdit.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  CWnd* frame = Frame();
  const bool maximised = frame && frame->GetSafeHwnd() && ::IsZoomed(frame->GetSafeHwnd());
  if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 32932)) b->m_visible = !maximised;
  if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 32933)) b->m_visible = maximised;
}

void CFullScreenTool::OnShowWindow(BOOL show, UINT status) {
  CDialogSK::OnShowWindow(show, status);
  // The frame places a hidden bar without redrawing it and may slide it in: once shown, the bar
  // comes to the top of its owner's windows and paints itself anew.
  if (show && m_built && !m_reshowing) PostMessage(kRelayerMessage);
}

void CFullScreenTool::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CDialogSK::OnActivate(state, other, minimized);
  // A click into the bar's edits activates it; when the frame takes the activation back the bar
  // comes back above it.
  if (state == WA_INACTIVE && m_built && !m_reshowing) PostMessage(kRelayerMessage);
}

LRESULT CFullScreenTool::OnRelayer(WPARAM, LPARAM) {
  if (!IsWindowVisible()) return 0;
  // The frame takes the activation back after sliding the bar in; shown again without
  // activation the bar comes back above it.
  if (CWnd* frame = Frame(); frame && ::GetForegroundWindow() == frame->GetSafeHwnd()) {
    m_reshowing = TRUE;
    ShowWindow(SW_HIDE);
    ShowWindow(SW_SHOWNA);
    m_reshowing = FALSE;
  }
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return 0;
}

void CFullScreenTool::OnClose() {
  if (!m_built) {
    Default();
    return;
  }
  if (!m_closing) {
    m_closing = TRUE;
    if (CWnd* frame = Frame()) frame->PostMessage(WM_COMMAND, 32910, 0);
    return;
  }
  CDialogSK::OnClose();
}

void CFullScreenTool::OnOK() {
  if (m_closing) CDialogSK::OnOK();
}

void CFullScreenTool::OnCancel() {
  if (m_closing) CDialogSK::OnCancel();
}

BOOL CFullScreenTool::PreTranslateMessage(MSG* msg) {
  if (!m_built) return CWnd::PreTranslateMessage(msg);
  return CDialogSK::PreTranslateMessage(msg);
}

void CFullScreenTool::OnPageEditSetFocus() {
  CString text;
  m_pageEdit.GetWindowText(text);
  const int end =
      kv::reader::PageEditSelectionEnd(std::wstring_view(text.GetString(), size_t(text.GetLength())));
  m_pageEdit.SetSel(0, end);
}

void CFullScreenTool::OnGoClicked() {
  if (CWnd* frame = Frame()) frame->PostMessage(WM_COMMAND, 32801, 0);
}
