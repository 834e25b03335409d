/*
 * Runs the reader's top bar: a row of picture buttons with a page box in mode 1, course, unit and
 * section combos in modes 2 and 3. CreateBar picks the template, OnInitDialog builds the controls,
 * and from then on mouse messages go to the button map before the dialog. Buttons are rebuilt when
 * the frame's width class changes, and ApplyOffsets shifts them on a resize. The combos share
 * gReaderApp.tocChoice: a change handler stores its level there and posts kTocChosenMessage to the
 * frame.
 */
#include "reader/CFullScreenTool.h"

#include <algorithm>
#include <string>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CPaintDC.h"
#include "reader/ReaderFrameParts.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "reader/skin/CImageCommandMap.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/CIniFile.h"
#include "shell/AppFolders.h"

ReaderBarSkin ReadReaderBarSkin(LPCWSTR skinFile, int alignmentDefault, int cropModeDefault) {
  ReaderBarSkin skin;
  skin.alignment = alignmentDefault;
  skin.cropMode = cropModeDefault;
  // A null or empty name, or a file that does not open, keeps the caller's defaults.
  CIniFile* ini = skinFile && *skinFile ? OpenSkinIniFile(skinFile) : nullptr;
  if (!ini) return skin;
  skin.splitX = ini->GetInt(L"Buttons", L"AnchorX", -1);
  skin.splitY = ini->GetInt(L"Buttons", L"AnchorY", -1);
  skin.cropMode = ini->GetInt(L"Buttons", L"Align", cropModeDefault);
  // Once a file is open, a missing Docked entry means 4, not alignmentDefault. Transparency and
  // colour key are read only for alignment 0, and the key is switched on only when its text
  // parses.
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

BEGIN_MESSAGE_MAP(CFullScreenTool, CFullScreenBar)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SIZE()
ON_EN_SETFOCUS(CFullScreenTool::kPageEditId, OnPageEditSetFocus)
ON_BN_CLICKED(CFullScreenTool::kGoButtonId, OnGoClicked)
ON_CBN_SELCHANGE(CFullScreenTool::kCourseCombo, OnCourseSelChange)
ON_CBN_SELCHANGE(CFullScreenTool::kUnitCombo, OnUnitSelChange)
ON_CBN_SELCHANGE(CFullScreenTool::kSectionCombo, OnSectionSelChange)
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

CFullScreenTool::CFullScreenTool() : CFullScreenBar(kTemplate, nullptr), m_pageEdit(nullptr, 32801) {}

CFullScreenTool::CFullScreenTool(CWnd* frame, const CString& skinFile, int alignment)
    : CFullScreenBar(kTemplate, frame), m_skinFile(skinFile), m_pageEdit(frame, 32801) {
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

// Modes 1 and 2 share a template, mode 3 has its own, and other values make no window. The map has
// to exist before Create, because OnInitDialog runs inside it and BuildButtons does nothing
// without a map.
BOOL CFullScreenTool::CreateBar(CWnd* frame) {
  if (frame) m_frame = frame;
  if (!m_map) m_map = CreateImageCommandMap();
  if (readerMode == 1 || readerMode == 2) return Create(kTemplate, frame);
  if (readerMode == 3) return Create(kClipTemplate, frame);
  return FALSE;
}

BOOL CFullScreenTool::OnInitDialog() {
  CDialog::OnInitDialog();
  // Set before BuildButtons, which can reach ApplyOffsets, and that does nothing until the bar
  // counts as built. Size messages that arrive while the dialog is being created are passed over
  // for the same reason.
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
  {
    // The index advances even when a combo is absent from the template, so each m_combos slot
    // stays tied to its id.
    int i = 0;
    for (int id : {kCourseCombo, kUnitCombo, kSectionCombo}) {
      if (::GetDlgItem(m_hWnd, id)) m_combos[i].SubclassDlgItem(id, this);
      ++i;
    }
  }
  // The course table's combos belong to the clip reader; the textbook reader hides them.
  if (readerMode == 2 || readerMode == 3) {
    int i = 0;
    for (int id : {kCourseCombo, kUnitCombo, kSectionCombo})
      SetDlgItemFont(this, id, m_comboFonts[i++], 22, 700, L"KoPub돋움체 Bold");
    LayoutTocCombos();
  } else {
    for (int id : {kCourseCombo, kUnitCombo, kSectionCombo})
      if (HWND combo = ::GetDlgItem(m_hWnd, id)) {
        ::EnableWindow(combo, FALSE);
        ::ShowWindow(combo, SW_HIDE);
      }
  }
  return TRUE;
}

// Windows asks for heights while the template's combos are being created. For the edit part itemID
// is -1 once read as a signed number, so only rows from 0 up get height 40.
void CFullScreenTool::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
  if (item && item->CtlType == ODT_COMBOBOX &&
      (id == kCourseCombo || id == kUnitCombo || id == kSectionCombo)) {
    // The list's items; the edit part keeps the system's height.
    if (int(item->itemID) >= 0) item->itemHeight = 40;
    return;
  }
  CFullScreenBar::OnMeasureItem(id, item);
}

void CFullScreenTool::BuildButtons() {
  if (!m_map) return;
  m_map->RemoveAll();
  m_map->m_buttonOwner = GetParent();
  // Clearing the width class forces a rebuild: the map has just been emptied, and LayoutMainMenu
  // would return early on the class it built last.
  m_widthClass = 0;
  LayoutMainMenu(1, 1);
  // Button 1099 is a hidden placeholder that lends its place and font to the page box lying over
  // it. Without the button the box is hidden.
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
  // Both stay hidden until ApplyOffsets or UpdateTitleAndWindowButtons shows the one that fits the
  // frame's state.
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
    // Within one width class the buttons are kept and a resize only shifts them. Only a change of
    // class empties the map and builds the set for the new width.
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
    // New buttons start at their unshifted places, so the offsets are applied again for the
    // current client size.
    if (m_hWnd) {
      RECT own;
      GetClientRect(&own);
      ApplyOffsets(own.right, own.bottom);
      Invalidate();
    }
  } else if (readerMode == 3) {
    // Mode 3 has one fixed picture and the combos, no buttons. Mode 2 lays out nothing here.
    m_stretchToMainWindow = TRUE;
    SetBackgroundImage(GetResourcesFolder() + L"Main\\btn_tool_popup_up.bmp");
    LayoutTocCombos();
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
  // One of the two buttons is visible at a time: 32933 on a maximised frame, 32932 otherwise, also
  // when there is no frame.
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
  // The map has the first say; only a press it does not take goes on to the skin dialog.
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
  // Extra width is split in two, extra height is taken whole. A 1000 x 60 picture in a 1200 x 70
  // client gives dx = 100 and dy = 10; a smaller client gives 0 for both.
  const int dx = cx >= m_bitmapWidth ? (cx - m_bitmapWidth) / 2 : 0;
  const int dy = cy > m_bitmapHeight ? cy - m_bitmapHeight : 0;
  m_map->SetOffset(1, m_splitX, m_splitY, dx, dy);
  if (CImageCommandButton* pageNo = m_map->FindButton(WM_COMMAND, 1099); pageNo && m_pageEdit.m_hWnd) {
    const RECT r = pageNo->MovedRect();
    RECT now;
    m_pageEdit.GetWindowRect(&now);
    ScreenToClient(&now);
    // Compared first so that a box already in place is not moved again on every resize.
    if (!::EqualRect(&now, &r)) m_pageEdit.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  CWnd* frame = Frame();
  const bool maximised = frame && frame->GetSafeHwnd() && ::IsZoomed(frame->GetSafeHwnd());
  if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 32932)) b->m_visible = !maximised;
  if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 32933)) b->m_visible = maximised;
}

// Enter and Esc in a dialog arrive as OnOK and OnCancel, which would end it; they get through only
// once m_closing is set.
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

// --- the clip reader's course combos

namespace {

CString ComboText(HWND combo, int item) {
  // The length leaves out the terminator that CB_GETLBTEXT also writes, hence the extra character.
  // An error comes back as -1 and, like a text over 4096, yields an empty string.
  const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(item), 0);
  if (length <= 0 || length > 4096) return CString();
  std::wstring text(size_t(length) + 1, L'\0');
  ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(item), LPARAM(text.data()));
  return CString(text.c_str());
}

}  // namespace

void CFullScreenTool::LayoutTocCombos() {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  const kv::reader::TocComboLayout layout =
      kv::reader::TocComboLayoutFor(client.right, gReaderApp.courseKind);
  const int ids[3] = {kCourseCombo, kUnitCombo, kSectionCombo};
  for (int i = 0; i < 3; ++i) {
    HWND combo = ::GetDlgItem(m_hWnd, ids[i]);
    if (!combo) continue;
    ::MoveWindow(combo, layout.left[i], 18, 390, 46, TRUE);
    if (i == 2) ::ShowWindow(combo, layout.thirdShown ? SW_SHOW : SW_HIDE);
  }
}

void CFullScreenTool::FitComboDropWidth(HWND combo) {
  if (!combo) return;
  HDC dc = ::GetDC(combo);
  // A fresh DC carries the system font, so the combo's own is selected for measuring and the old
  // one put back before the release.
  HGDIOBJ old = ::SelectObject(dc, HFONT(::SendMessageW(combo, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const CString text = ComboText(combo, int(i));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
    widest = std::max(widest, size.cx);
  }
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(combo, dc);
  // With a widest text of 300, an average character of 10, edges of 2 and a scroll bar of 17, the
  // list opens 300 + 10 + 4 + 17 = 331 pixels wide.
  const int width =
      widest + metrics.tmAveCharWidth + 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CXVSCROLL);
  ::SendMessageW(combo, CB_SETDROPPEDWIDTH, WPARAM(width), 0);
}

void CFullScreenTool::FillCourseCombo() {
  HWND combo = m_hWnd ? ::GetDlgItem(m_hWnd, kCourseCombo) : nullptr;
  if (!combo) return;
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // Items have to follow the order of the course table, because SelectTocEntry selects by course
  // index.
  for (const kv::reader::Course& course : gReaderApp.courses)
    ::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(course.title.c_str()));
  FitComboDropWidth(combo);
}

// firstOnly does not shorten the list: it stores the first visible unit as the choice when none is
// set yet. A course out of range leaves the combo empty.
void CFullScreenTool::FillUnitCombo(int course, BOOL firstOnly) {
  HWND combo = m_hWnd ? ::GetDlgItem(m_hWnd, kUnitCombo) : nullptr;
  if (!combo) return;
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  if (course < 0 || size_t(course) >= gReaderApp.courses.size()) return;
  const kv::reader::Course& table = gReaderApp.courses[size_t(course)];
  for (int unit : kv::reader::VisibleUnits(table)) {
    const LRESULT item =
        ::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(table.units[size_t(unit)].title.c_str()));
    // Hidden units make item and unit numbers differ. If only units 0 and 2 are visible, items 0
    // and 1 carry 0 and 2, which OnUnitSelChange reads back.
    if (item >= 0) ::SendMessageW(combo, CB_SETITEMDATA, WPARAM(item), LPARAM(unit));
    if (firstOnly && gReaderApp.tocChoice.unit < 0) gReaderApp.tocChoice.unit = unit;
  }
  FitComboDropWidth(combo);
}

void CFullScreenTool::FillSectionCombo(int unit) {
  HWND combo = m_hWnd ? ::GetDlgItem(m_hWnd, kSectionCombo) : nullptr;
  if (!combo) return;
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // The course comes from the shared choice, so it must be stored before this is called.
  const int course = gReaderApp.tocChoice.course;
  if (course < 0 || size_t(course) >= gReaderApp.courses.size()) return;
  const kv::reader::Course& table = gReaderApp.courses[size_t(course)];
  if (unit < 0 || size_t(unit) >= table.units.size()) return;
  const kv::reader::CourseUnit& units = table.units[size_t(unit)];
  for (int section : kv::reader::VisibleSections(units)) {
    const LRESULT item =
        ::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(units.sections[size_t(section)].title.c_str()));
    if (item >= 0) ::SendMessageW(combo, CB_SETITEMDATA, WPARAM(item), LPARAM(section));
  }
  FitComboDropWidth(combo);
}

void CFullScreenTool::OnCourseSelChange() {
  // Unit and section belong to the old course, and -1 lets FillUnitCombo store the new course's
  // first visible unit.
  gReaderApp.tocChoice.unit = gReaderApp.tocChoice.section = -1;
  HWND combo = ::GetDlgItem(m_hWnd, kCourseCombo);
  const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  const CString title = ComboText(combo, int(selected));
  int course = -1;
  for (size_t i = 0; i < gReaderApp.courses.size() && course < 0; ++i)
    if (gReaderApp.courses[i].title == static_cast<LPCWSTR>(title)) course = int(i);
  if (course < 0) return;
  gReaderApp.tocChoice.course = course;
  FillUnitCombo(course, TRUE);
  ::SendMessageW(::GetDlgItem(m_hWnd, kUnitCombo), CB_SETCURSEL, 0, 0);
  // The first parameter names the level that changed: 1 course, 2 unit, 3 section. The choice is
  // stored before the message is posted.
  if (CWnd* frame = Frame()) frame->PostMessage(kTocChosenMessage, 1, 0);
  if (kv::reader::VisibleUnits(gReaderApp.courses[size_t(course)]).empty())
    GetReaderFrameParts()->Message(GetParent(), L"견본 단원이 아닙니다.", L"");
}

void CFullScreenTool::OnUnitSelChange() {
  HWND combo = ::GetDlgItem(m_hWnd, kUnitCombo);
  const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  gReaderApp.tocChoice.unit = int(::SendMessageW(combo, CB_GETITEMDATA, WPARAM(selected), 0));
  gReaderApp.tocChoice.section = -1;
  FillSectionCombo(gReaderApp.tocChoice.unit);
  if (CWnd* frame = Frame()) frame->PostMessage(kTocChosenMessage, 2, 0);
}

void CFullScreenTool::OnSectionSelChange() {
  HWND combo = ::GetDlgItem(m_hWnd, kSectionCombo);
  const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  gReaderApp.tocChoice.section = int(::SendMessageW(combo, CB_GETITEMDATA, WPARAM(selected), 0));
  if (CWnd* frame = Frame()) frame->PostMessage(kTocChosenMessage, 3, 0);
}

void CFullScreenTool::SelectTocEntry(LPCWSTR text) {
  if (readerMode != 2 && readerMode != 3) return;
  gReaderApp.tocChoice.unit = gReaderApp.tocChoice.section = -1;
  FillCourseCombo();
  const kv::reader::TocMatch match = kv::reader::FindTocEntry(gReaderApp.courses, text ? text : L"");
  // Stored before the fills, since FillSectionCombo reads the course from it. FALSE below keeps
  // FillUnitCombo from replacing a missing unit with the first visible one.
  gReaderApp.tocChoice = match.choice;
  FillUnitCombo(match.choice.course, FALSE);
  FillSectionCombo(match.choice.unit);
  // Turns a table index back into a row through its item data. It gives -1 when the index is not
  // listed, and CB_SETCURSEL with -1 clears the selection.
  const auto itemOf = [](HWND combo, int data) {
    const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
      if (::SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0) == data) return int(i);
    return -1;
  };
  ::SendMessageW(::GetDlgItem(m_hWnd, kCourseCombo), CB_SETCURSEL, WPARAM(match.choice.course), 0);
  // Without a match the first unit is shown selected, while tocChoice keeps what the search
  // returned. CB_SETCURSEL sends no CBN_SELCHANGE, so the change handlers do not run and nothing
  // is posted to the frame.
  HWND units = ::GetDlgItem(m_hWnd, kUnitCombo);
  ::SendMessageW(units, CB_SETCURSEL, WPARAM(match.matched ? itemOf(units, match.choice.unit) : 0), 0);
  if (match.matched && match.choice.section >= 0) {
    HWND sections = ::GetDlgItem(m_hWnd, kSectionCombo);
    ::SendMessageW(sections, CB_SETCURSEL, WPARAM(itemOf(sections, match.choice.section)), 0);
  }
}
