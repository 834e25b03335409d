/*
 * Runs a modal dialog in which two pickers and nine number fields show one colour. A picker's
 * registered message or an edit's change notification leads to SyncControls, which writes the
 * field groups it is told to, hands the colour to the pickers and stores the result in m_clrNew.
 * The field and mode handlers do nothing until OnInitDialog has set m_bInitialized. While
 * m_bUpdating is set, the notifications caused by the dialog's own writes are ignored, so one
 * change cannot start another round.
 */
#include "toolkit/controls/color/CSolColorDlg.h"

#include <cwchar>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/controls/res/PickersRes.h"
#include "toolkit/controls/rules/ColorPickerRules.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

namespace {

// The nine fields in the order of m_edits and m_spins: red, green, blue, hue, saturation,
// luminance, cyan, magenta, yellow.
constexpr int kEditIds[9] = {IDC_SOL_COLOR_RED,  IDC_SOL_COLOR_GREEN,   IDC_SOL_COLOR_BLUE,
                             IDC_SOL_COLOR_HUE,  IDC_SOL_COLOR_SAT,     IDC_SOL_COLOR_LUM,
                             IDC_SOL_COLOR_CYAN, IDC_SOL_COLOR_MAGENTA, IDC_SOL_COLOR_YELLOW};
// Must keep the order of kEditIds, because OnInitDialog attaches both with the same index.
constexpr int kSpinIds[9] = {IDC_SOL_COLOR_RED_SPIN,  IDC_SOL_COLOR_GREEN_SPIN,   IDC_SOL_COLOR_BLUE_SPIN,
                             IDC_SOL_COLOR_HUE_SPIN,  IDC_SOL_COLOR_SAT_SPIN,     IDC_SOL_COLOR_LUM_SPIN,
                             IDC_SOL_COLOR_CYAN_SPIN, IDC_SOL_COLOR_MAGENTA_SPIN, IDC_SOL_COLOR_YELLOW_SPIN};
// The order within each of these triples is that of the values from rgbFields, hslFields and
// cmyFields and of the arguments that turn fields back into a colour.
constexpr int kRgbIds[3] = {IDC_SOL_COLOR_RED, IDC_SOL_COLOR_GREEN, IDC_SOL_COLOR_BLUE};
constexpr int kHslIds[3] = {IDC_SOL_COLOR_HUE, IDC_SOL_COLOR_SAT, IDC_SOL_COLOR_LUM};
constexpr int kCmyIds[3] = {IDC_SOL_COLOR_CYAN, IDC_SOL_COLOR_MAGENTA, IDC_SOL_COLOR_YELLOW};
// The right-hand column: the fields with their labels and spins, the comparison picker and
// its captions.
constexpr UINT kRightColumnIds[] = {
    IDC_SOL_COLOR_RED_LABEL,     IDC_SOL_COLOR_RED,       IDC_SOL_COLOR_RED_SPIN,
    IDC_SOL_COLOR_GREEN_LABEL,   IDC_SOL_COLOR_GREEN,     IDC_SOL_COLOR_GREEN_SPIN,
    IDC_SOL_COLOR_BLUE_LABEL,    IDC_SOL_COLOR_BLUE,      IDC_SOL_COLOR_BLUE_SPIN,
    IDC_SOL_COLOR_HUE_LABEL,     IDC_SOL_COLOR_HUE,       IDC_SOL_COLOR_HUE_SPIN,
    IDC_SOL_COLOR_SAT_LABEL,     IDC_SOL_COLOR_SAT,       IDC_SOL_COLOR_SAT_SPIN,
    IDC_SOL_COLOR_LUM_LABEL,     IDC_SOL_COLOR_LUM,       IDC_SOL_COLOR_LUM_SPIN,
    IDC_SOL_COLOR_CYAN_LABEL,    IDC_SOL_COLOR_CYAN,      IDC_SOL_COLOR_CYAN_SPIN,
    IDC_SOL_COLOR_MAGENTA_LABEL, IDC_SOL_COLOR_MAGENTA,   IDC_SOL_COLOR_MAGENTA_SPIN,
    IDC_SOL_COLOR_YELLOW_LABEL,  IDC_SOL_COLOR_YELLOW,    IDC_SOL_COLOR_YELLOW_SPIN,
    IDC_SOL_COLOR_COMPARE,       IDC_SOL_COLOR_NEW_LABEL, IDC_SOL_COLOR_OLD_LABEL};

}  // namespace

// An edit sends EN_CHANGE for text set by the program as well as for typing, which is why the
// handlers below need m_bUpdating.
BEGIN_MESSAGE_MAP(CSolColorDlg, CSolResizableDialog)
ON_WM_PAINT()
ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIcon)
ON_WM_CONTEXTMENU()
ON_CBN_SELENDOK(IDC_SOL_COLOR_MODE, OnSelEndOkMode)
ON_WM_SIZE()
ON_REGISTERED_MESSAGE(CSolColorCtrl::g_nMsgColorChanged, OnColorChanged)
ON_EN_CHANGE(IDC_SOL_COLOR_RED, OnChangeRgb)
ON_EN_CHANGE(IDC_SOL_COLOR_GREEN, OnChangeRgb)
ON_EN_CHANGE(IDC_SOL_COLOR_BLUE, OnChangeRgb)
ON_EN_CHANGE(IDC_SOL_COLOR_HUE, OnChangeHsl)
ON_EN_CHANGE(IDC_SOL_COLOR_SAT, OnChangeHsl)
ON_EN_CHANGE(IDC_SOL_COLOR_LUM, OnChangeHsl)
ON_EN_CHANGE(IDC_SOL_COLOR_CYAN, OnChangeCmy)
ON_EN_CHANGE(IDC_SOL_COLOR_MAGENTA, OnChangeCmy)
ON_EN_CHANGE(IDC_SOL_COLOR_YELLOW, OnChangeCmy)
END_MESSAGE_MAP()

CSolColorDlg::CSolColorDlg(COLORREF clrInitial, COLORREF clrCurrent, CWnd* pParentWnd)
    : CSolResizableDialog(IDD_SOL_COLOR_DIALOG, pParentWnd),
      m_clrInitial(clrInitial),
      m_clrNew(clrCurrent),
      m_bInitialized(FALSE),
      m_bUpdating(FALSE),
      m_hIcon(nullptr),
      m_pickerMain(0),
      m_pickerCompare(CSolColorCtrl::kComparisonMode) {
  // Loaded without LR_SHARED, so the dialog owns the icon and destroys it in the destructor. The
  // zero sizes with LR_DEFAULTSIZE ask for the system's icon size.
  m_hIcon = static_cast<HICON>(::LoadImageW(
      ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SOL_COLOR_DIALOG), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

CSolColorDlg::~CSolColorDlg() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
}

INT_PTR CSolColorDlg::DoModal() {
  // Cleared before and after the run, so a second DoModal on the same object again ignores field
  // changes until its controls are ready.
  m_bInitialized = FALSE;
  const INT_PTR nResult = CSolResizableDialog::DoModal();
  m_bInitialized = FALSE;
  return nResult;
}

BOOL CSolColorDlg::OnInitDialog() {
  m_bInitialized = FALSE;
  if (!CSolResizableDialog::OnInitDialog()) return FALSE;
  m_comboMode.SubclassDlgItem(IDC_SOL_COLOR_MODE, this);
  for (int i = 0; i < 9; ++i) {
    m_edits[i].SubclassDlgItem(kEditIds[i], this);
    m_spins[i].SubclassDlgItem(kSpinIds[i], this);
  }
  // The names go in by mode number, because OnSelEndOkMode takes the combo box index as the mode.
  // A sorted combo box would break this.
  for (int nMode = 0; nMode < CSolColorCtrl::kNamedModeCount; ++nMode) {
    CString strName;
    CSolColorCtrl::GetModeName(strName, nMode);
    m_comboMode.AddString(strName);
  }
  if (m_hIcon) {
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
  }
  if (!m_strCaption.IsEmpty()) {
    // Only the text after the last line break becomes the title: "Group\nTitle" has its break at
    // 5, and Mid(6) gives "Title". Without a break, or with the only one at the start, the whole
    // string is used.
    const int nBreak = m_strCaption.ReverseFind(L'\n');
    SetWindowText(nBreak > 0 ? m_strCaption.Mid(nBreak + 1) : m_strCaption);
  }
  // The colours are written straight into the pickers before these are attached to their windows,
  // so no colour message arises here.
  m_pickerMain.m_colors.clrInitial = m_pickerMain.m_colors.clrPrevious = m_clrInitial;
  m_pickerMain.m_colors.clrCurrent = m_clrNew;
  m_pickerCompare.m_colors.clrInitial = m_pickerCompare.m_colors.clrPrevious =
      m_pickerCompare.m_colors.clrCurrent = m_clrInitial;
  // Selecting by program sends no CBN_SELENDOK, so this shows the picker's starting mode without
  // running OnSelEndOkMode.
  m_comboMode.SetCurSel(m_pickerMain.m_nMode);
  // The picker area stretches with the dialog, the combo box stretches across, the fields
  // keep their distance to the right edge and the buttons theirs to the bottom.
  AddAnchor(IDC_SOL_COLOR_PICKER, 0, 0, 100, 100);
  AddAnchor(IDC_SOL_COLOR_MODE, 0, 0, 100, 0);
  for (UINT id : kRightColumnIds) AddAnchor(id, 100, 0);
  AddAnchor(IDOK, 0, 100);
  AddAnchor(IDCANCEL, 0, 100);
  ShowSizeGrip(TRUE);
  m_pickerMain.SubclassDlgItem(IDC_SOL_COLOR_PICKER, this);
  m_pickerCompare.SubclassDlgItem(IDC_SOL_COLOR_COMPARE, this);
  // The same limits that ReadGroup enforces for typed text, so the spin controls cannot produce a
  // refused value.
  for (CSpinButtonCtrl& spin : m_spins) spin.SetRange32(0, 255);
  m_bInitialized = TRUE;
  // Called directly, as if the main picker had reported a change, to fill all nine fields from its
  // colour. OnColorChanged does not look at m_bInitialized, only at m_bUpdating.
  OnColorChanged(WPARAM(m_pickerMain.GetSafeHwnd()), reinterpret_cast<LPARAM>(&m_pickerMain.m_colors));
  m_pickerCompare.SetColor(m_clrInitial, FALSE);
  return TRUE;
}

void CSolColorDlg::SetField(int nID, int nValue) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%d", nValue);
  SetDlgItemText(nID, text);
}

// The flags let a caller leave out the group being typed in, whose text would otherwise be
// rewritten under the caret. The colour comparisons spare a picker that already holds the colour,
// and m_clrNew is read back from the main picker, so it is the colour that picker really holds.
// Callers set m_bUpdating first.
void CSolColorDlg::SyncControls(COLORREF clr, BOOL bWriteRGB, BOOL bWriteCMY, BOOL bWriteHSL) {
  if (bWriteRGB) {
    const auto v = kv::controls::rgbFields(clr);
    for (int i = 0; i < 3; ++i) SetField(kRgbIds[i], v[size_t(i)]);
  }
  if (bWriteCMY) {
    const auto v = kv::controls::cmyFields(clr);
    for (int i = 0; i < 3; ++i) SetField(kCmyIds[i], v[size_t(i)]);
  }
  if (bWriteHSL) {
    const auto v = kv::controls::hslFields(clr);
    for (int i = 0; i < 3; ++i) SetField(kHslIds[i], v[size_t(i)]);
  }
  if (clr != m_pickerMain.m_colors.clrCurrent) m_pickerMain.SetColor(clr, FALSE);
  if (clr != m_pickerCompare.m_colors.clrCurrent) m_pickerCompare.SetColor(clr, FALSE);
  m_clrNew = m_pickerMain.m_colors.clrCurrent;
}

LRESULT CSolColorDlg::OnColorChanged(WPARAM, LPARAM lParam) {
  const auto* pColors = reinterpret_cast<const CSolColorCtrl::COLORS*>(lParam);
  // The sender is not examined, so both pickers are treated alike. A message that arrives during
  // an update, or without colours, is dropped.
  if (m_bUpdating || !pColors) return 0;
  m_bUpdating = TRUE;
  SyncControls(pColors->clrCurrent, TRUE, TRUE, TRUE);
  m_bUpdating = FALSE;
  return 0;
}

// Stops at the first bad field. With 10, 300 and 20 the first value is already stored when the
// second fails, so callers may use the array only after TRUE.
BOOL CSolColorDlg::ReadGroup(const int (&ids)[3], int (&values)[3]) {
  for (int i = 0; i < 3; ++i) {
    CString text;
    GetDlgItemText(ids[i], text);
    const kv::controls::FieldValue v = kv::controls::parseColorField(text.GetString());
    if (!v.inRange) {
      CString strMessage;
      if (!g_ResourceManager->LoadString(strMessage, IDS_SOL_COLOR_RANGE))
        strMessage = L"Value must be in range 0..255";
      // Bit 0 of the language layout switches the message to right-to-left reading.
      const UINT nRtl = (g_ResourceManager->GetLangLayout() & 1) ? MB_RTLREADING : 0;
      AfxMessageBox(strMessage, MB_OK | nRtl);
      if (CWnd* pEdit = GetDlgItem(ids[i])) pEdit->SetFocus();
      return FALSE;
    }
    values[i] = int(v.value);
  }
  return TRUE;
}

void CSolColorDlg::OnChangeRgb() {
  if (!m_bInitialized || m_bUpdating) return;
  // Set before the fields are read, because the range message runs its own message loop and
  // changes arriving meanwhile must not start a second update. It is cleared on both paths; after
  // a refused value the colour stays as it was.
  m_bUpdating = TRUE;
  int v[3];
  if (ReadGroup(kRgbIds, v))
    SyncControls(kv::controls::colorFromRgbFields(v[0], v[1], v[2]), FALSE, TRUE, TRUE);
  m_bUpdating = FALSE;
}

void CSolColorDlg::OnChangeHsl() {
  if (!m_bInitialized || m_bUpdating) return;
  m_bUpdating = TRUE;
  int v[3];
  if (ReadGroup(kHslIds, v))
    SyncControls(kv::controls::colorFromHslFields(v[0], v[1], v[2]), TRUE, TRUE, FALSE);
  m_bUpdating = FALSE;
}

void CSolColorDlg::OnChangeCmy() {
  if (!m_bInitialized || m_bUpdating) return;
  m_bUpdating = TRUE;
  int v[3];
  if (ReadGroup(kCmyIds, v))
    SyncControls(kv::controls::colorFromCmyFields(v[0], v[1], v[2]), TRUE, FALSE, TRUE);
  m_bUpdating = FALSE;
}

void CSolColorDlg::OnSelEndOkMode() {
  if (!m_bInitialized) return;
  const int nSel = m_comboMode.GetCurSel();
  // GetCurSel answers -1 when nothing is selected; the upper bound keeps out modes that have no
  // name in the list.
  if (nSel < 0 || nSel >= CSolColorCtrl::kNamedModeCount) return;
  // The pickers are reset while the old mode is still set; only then does the mode change and the
  // layout follow. UpdateWindow paints the result at once instead of waiting for the message
  // queue.
  m_pickerMain.ResetPickers();
  m_pickerMain.m_nMode = nSel;
  m_pickerMain.ApplyLayout(FALSE);
  m_pickerMain.Invalidate(FALSE);
  m_pickerMain.UpdateWindow();
}

void CSolColorDlg::OnSize(UINT nType, int cx, int cy) {
  CSolResizableDialog::OnSize(nType, cx, cy);
  // The whole client area is repainted at each new size, after the base class has handled the
  // size.
  Invalidate();
  UpdateWindow();
}

void CSolColorDlg::OnPaint() {
  // The icon is drawn by hand only when the window is minimised and an icon was loaded; otherwise
  // the base class paints.
  if (!IsIconic() || !m_hIcon) {
    CSolResizableDialog::OnPaint();
    return;
  }
  // Needed even for the icon alone: its BeginPaint validates the update region, without which
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  CRect client;
  GetClientRect(&client);
  // The added 1 rounds an odd remainder up: a client width of 37 and an icon of 32 give (37 - 32 +
  // 1) / 2 = 3.
  const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
  ::DrawIcon(dc.GetSafeHdc(), (client.Width() - cx + 1) / 2, (client.Height() - cy + 1) / 2, m_hIcon);
}

LRESULT CSolColorDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

// Deliberately empty as a handler: the message ends here and does not reach the default procedure,
// which would pass it on to the parent.
void CSolColorDlg::OnContextMenu(CWnd*, CPoint) {}
