/*
 * Builds a property grid from registry settings and turns its values back into settings. Each
 * builder reads the settings of one category and creates items under numeric ids; OnInitDialog
 * gathers the categories in one store and hands it to the grid. OnOK finds each item again by its
 * category path and the same id, so an id or a nesting changed in a builder has to change in OnOK
 * too. List items travel as indexes, which makes the order of their texts part of the contract.
 */
#include "panels/dialogs/CPreferencesDlg.h"

#include <string>

#include "panels/dialogs/PropertyDialogRules.h"
#include "panels/dialogs/PropertyDialogsResource.h"
#include "panels/dialogs/PropertyGridValues.h"
#include "platform/mfc/window/AfxDDX.h"
#include "services/settings/ViewerPreferences.h"
#include "shell/AppSettings.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyGridComboBoxBar.h"
#include "toolkit/grid/property/CSolPropertyGridToolBar.h"
#include "toolkit/grid/property/CSolPropertyGridWnd.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/property/CSolPropertyValue.h"

namespace {

// A registry DWORD with whether it is there.
struct Stored {
  // Kept apart from the value because a missing setting is not the same as a stored 0: the list
  // rules receive both and choose the entry from them.
  bool present = false;
  DWORD value = 0;
};
Stored Read(LPCWSTR name) {
  Stored s;
  s.present = ReadRegistryDWord(name, s.value);
  return s;
}
// The value as the signed number the registry's DWORD holds.
long long Signed(const Stored& s) { return static_cast<long long>(static_cast<int>(s.value)); }

// One string resource holds all the choices of a list. The order of its parts is the order of the
// indexes that OnOK reads back, so reordering the text changes what gets stored.
std::vector<CString> ListTexts(UINT id) {
  std::vector<CString> texts;
  for (const std::wstring& part : kv::panels::splitListText(static_cast<LPCWSTR>(LoadPropertyString(id))))
    texts.emplace_back(part.c_str());
  return texts;
}

// The first of each pair is the name shown in the list. The entries are loaded afresh on opening
// and again on OK, and an index from the first load is used on the second, so both must give the
// same order.
std::vector<std::pair<std::wstring, std::wstring>> Languages() {
  return kv::panels::languageEntries(static_cast<LPCWSTR>(LoadPropertyString(3168)));
}

void Add(CSolPropertyCategory* category, CSolPropertyItem* item) { category->InsertItem(item, -1); }

BOOL Bool(LPCWSTR name) { return GetRegistryBool(name, 0) ? TRUE : FALSE; }

}  // namespace

// The three groups nest inside one category, which is why OnOK addresses them with two-part paths
// such as 3101 and 3109.
CSolPropertyCategory* CPreferencesDlg::BuildScreenDisplayCategory() {
  CSolPropertyCategory* category = MakePropertyCategory(3101, 3102);
  CSolPropertyCategory* background = MakePropertyCategory(3103, 3104);
  Add(background, MakeColorProperty(3105, 3106, ReadBackgroundColor(RGB(0, 0, 0)), FALSE));
  // A missing margin is shown as 0, and OK then stores that 0 unless the user typed another
  // number.
  const Stored margin = Read(L"PageMargin");
  Add(background, MakeIntProperty(3107, 3108, margin.present ? static_cast<int>(margin.value) : 0, FALSE));
  Add(category, background);
  CSolPropertyCategory* page = MakePropertyCategory(3109, 3110);
  Add(page, MakeBoolProperty(3111, 3112, Bool(L"DrawVolumeEffect"), FALSE));
  Add(page, MakeBoolProperty(3113, 3114, Bool(L"DrawCenterShadow"), FALSE));
  Add(page, MakeBoolProperty(3115, 3116, Bool(L"ShowPageTurnHandle"), FALSE));
  Add(page, MakeBoolProperty(3117, 3118, Bool(L"DrawBookmarkTags"), FALSE));
  Add(page, MakeBoolProperty(3155, 3156, Bool(L"BoldSmallGlyph"), FALSE));
  Add(page, MakeBoolProperty(3157, 3158, Bool(L"PageTurnByScroller"), FALSE));
  Add(category, page);
  CSolPropertyCategory* resolution = MakePropertyCategory(3125, 3126);
  const Stored dpi = Read(L"DeviceResolution");
  Add(resolution, MakeIntProperty(3127, 3128, dpi.present ? static_cast<int>(dpi.value) : 0, FALSE));
  // The box is ticked for a missing type as well as for a stored 0; a stored 1 or any other number
  // leaves it clear.
  const Stored type = Read(L"DeviceResolutionType");
  Add(resolution, MakeBoolProperty(3129, 3130, !type.present || type.value == 0, FALSE));
  Add(category, resolution);
  return category;
}

CSolPropertyCategory* CPreferencesDlg::BuildSlideShowCategory() {
  CSolPropertyCategory* category = MakePropertyCategory(3137, 3138);
  // The grid shows the interval in seconds while the setting holds milliseconds; OnOK converts
  // back through the opposite rule.
  const Stored interval = Read(L"SlideShowInterval");
  Add(category, MakeIntProperty(3139, 3140,
                                interval.present ? kv::panels::slideShowSeconds(interval.value) : 0, FALSE));
  Add(category, MakeBoolProperty(3141, 3142, Bool(L"SlideShowRepeat"), FALSE));
  return category;
}

CSolPropertyCategory* CPreferencesDlg::BuildInternationalCategory() {
  CSolPropertyCategory* category = MakePropertyCategory(3161, 3162);
  // Presence and signed value are passed together. The sign is restored from the DWORD first, so a
  // stored 0xFFFFFFFF reaches the rule as -1 and not as 4294967295.
  const Stored order = Read(L"ReadingOrder");
  Add(category, MakeListProperty(3163, 3164, ListTexts(3165),
                                 kv::panels::readingOrderIndex(order.present, Signed(order))));
  // Room for nine characters and the terminator. A failed read resets the buffer, so the lookup
  // below gets a terminated text in either case.
  wchar_t lang[10] = {};
  if (!ReadRegistryString(L"Lang", lang, 10)) lang[0] = L'\0';
  const auto languages = Languages();
  std::vector<CString> names;
  for (const auto& entry : languages) names.emplace_back(entry.first.c_str());
  Add(category, MakeListProperty(3166, 3167, names, kv::panels::languageIndex(languages, lang)));
  return category;
}

CSolPropertyCategory* CPreferencesDlg::BuildPageLayoutCategory() {
  CSolPropertyCategory* category = MakePropertyCategory(3172, 3173);
  const Stored mode = Read(L"DefaultViewMode");
  Add(category, MakeListProperty(3177, 3178, ListTexts(3179),
                                 kv::panels::defaultViewModeIndex(mode.present, Signed(mode))));
  // The index shown is not the stored number here: startAtLeftIndex translates on the way in and
  // startAtLeftValue on the way out.
  const Stored left = Read(L"StartAtLeft");
  Add(category, MakeListProperty(3174, 3175, ListTexts(3176),
                                 kv::panels::startAtLeftIndex(left.present, Signed(left))));
  return category;
}

BEGIN_MESSAGE_MAP(CPreferencesDlg, CSolResizableDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CPreferencesDlg::CPreferencesDlg(CWnd* pParent) : CSolResizableDialog(IDD_PREFERENCES, pParent) {
  // Windows creates a template's controls by class name, so the grid's class must be registered
  // before the dialog window is made.
  CSolPropertyGridCtrl::RegisterWndClass();
}

CPreferencesDlg::~CPreferencesDlg() {
  // The window goes first: the grid in it was given a pointer to the store, and no message may
  // reach it once the stores are deleted.
  if (m_hWnd) DestroyWindow();
  for (CSolPropertyStore* store : m_stores) delete store;
  m_stores.clear();
}

void CPreferencesDlg::DoDataExchange(CDataExchange* pDX) {
  CSolResizableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_PROPERTY_GRID, m_grid);
}

BOOL CPreferencesDlg::OnInitDialog() {
  CSolResizableDialog::OnInitDialog();
  ShowSizeGrip(FALSE);
  // The same icon serves as the large and the small one. LoadIconW returns a shared icon, so
  // nothing here destroys it.
  if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_PREFERENCES))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  auto* store = new CSolPropertyStore(LoadPropertyString(3147));
  store->InsertItem(BuildScreenDisplayCategory(), -1);
  store->InsertItem(BuildSlideShowCategory(), -1);
  store->InsertItem(BuildInternationalCategory(), -1);
  store->InsertItem(BuildPageLayoutCategory(), -1);
  if (CWnd* bar = m_grid.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridComboBoxBar)))
    bar->ShowWindow(SW_HIDE);
  if (CWnd* bar = m_grid.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridToolBar)))
    bar->ShowWindow(SW_HIDE);
  // From here the dialog owns the store, and its destructor deletes it; the grid below only gets
  // the pointer.
  m_stores.push_back(store);
  std::vector<CSolPropertyGridWnd*> views;
  m_grid.GetGridViews(views);
  for (CSolPropertyGridWnd* view : views) {
    if (view->GetViewKind() != 2) continue;
    CRect client;
    view->GetClientRect(&client);
    // The first cell gets three fifths of the width and the second two fifths. A client 503 wide
    // gives w = 500, hence 300 and 200; as both divisions round down, the sum never exceeds w.
    const int w = client.Width() - 3;
    if (CSolGridCell* cell = view->GetCell(0, 0)) cell->SetExtent(w * 3 / 5, 0);
    if (CSolGridCell* cell = view->GetCell(1, 0)) cell->SetExtent(w * 2 / 5, 0);
  }
  m_grid.SetPropertyStore(store);
  m_grid.RecalcLayout();
  // The grid's opposite corners are tied to opposite corners of the dialog, so it stretches with
  // it; the buttons have one anchor point and only move.
  AddAnchor(m_grid.m_hWnd, 0, 0, 100, 100);
  AddAnchor(m_btnCancel.m_hWnd, 100, 100);
  AddAnchor(m_btnOK.m_hWnd, 100, 100);
  CenterWindow();
  return TRUE;
}

void CPreferencesDlg::OnOK() {
  CSolPropertyStore* store = m_grid.GetPropertyStore();
  // Paths repeat the nesting of the builders. A second id of 0 stands for items that lie directly
  // in the top category, as those of the slide show do.
  const CString background = BuildPropertyPath(3101, 3103);
  const CString page = BuildPropertyPath(3101, 3109);
  const CString resolution = BuildPropertyPath(3101, 3125);
  const CString slides = BuildPropertyPath(3137, 0);
  const CString international = BuildPropertyPath(3161, 0);
  const CString layout = BuildPropertyPath(3172, 0);
  // The cast keeps the low 32 bits, so -1 is stored as 0xFFFFFFFF, which Signed turns back into -1
  // at the next opening.
  auto dword = [](LPCWSTR name, long long value) { WriteRegistryDWord(name, static_cast<DWORD>(value)); };
  dword(L"BoldSmallGlyph", ReadBoolProperty(page, store, 3155) ? 1 : 0);
  dword(L"PageTurnByScroller", ReadBoolProperty(page, store, 3157) ? 1 : 0);
  WriteColorSetting(L"BKColor", ReadColorProperty(background, store, 3105));
  dword(L"PageMargin", ReadIntProperty(background, store, 3107));
  dword(L"DrawVolumeEffect", ReadBoolProperty(page, store, 3111) ? 1 : 0);
  dword(L"DrawCenterShadow", ReadBoolProperty(page, store, 3113) ? 1 : 0);
  dword(L"ShowPageTurnHandle", ReadBoolProperty(page, store, 3115) ? 1 : 0);
  dword(L"DrawBookmarkTags", ReadBoolProperty(page, store, 3117) ? 1 : 0);
  // A nonzero m_nSystemDpi takes precedence; otherwise the horizontal value of the screen is
  // measured, for example 96 at normal scaling.
  int systemDpi = m_nSystemDpi;
  if (systemDpi == 0) {
    HDC screen = ::GetDC(nullptr);
    systemDpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
  }
  // Type and resolution come from one rule fed with the tick, the system's value and the typed
  // number, so they are written as a matching pair.
  const auto device = kv::panels::deviceResolutionValues(ReadBoolProperty(resolution, store, 3129) != 0,
                                                         systemDpi, ReadIntProperty(resolution, store, 3127));
  dword(L"DeviceResolutionType", device.first);
  dword(L"DeviceResolution", device.second);
  dword(L"SlideShowInterval", kv::panels::slideShowMilliseconds(ReadIntProperty(slides, store, 3139)));
  dword(L"SlideShowRepeat", ReadBoolProperty(slides, store, 3141) ? 1 : 0);
  // Reading order and view mode are stored as the bare list index, unlike the start side, which is
  // translated first.
  dword(L"ReadingOrder", ReadListProperty(international, store, 3163));
  dword(L"DefaultViewMode", ReadListProperty(layout, store, 3177));
  dword(L"StartAtLeft", kv::panels::startAtLeftValue(ReadListProperty(layout, store, 3174)));
  WriteLanguageSetting(
      kv::panels::languageCode(Languages(), ReadListProperty(international, store, 3166)).c_str());
  // Has to follow the last write, or the reload would pick up old values. The base class closes
  // the dialog after that, when the grid is no longer needed.
  LoadViewerPreferences();
  CSolResizableDialog::OnOK();
}

void CPreferencesDlg::OnSize(UINT nType, int cx, int cy) {
  CSolResizableDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive while the dialog is being created, before DoDataExchange has attached the
  // grid, hence the test of its handle.
  if (m_grid.m_hWnd) m_grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}
