// The preferences against the settings key: what the registry holds before the dialog opens
// selects the lists' entries and fills the values; OK writes them back with the mappings, and
// leaves the settings the grid does not show untouched. The value paths and readers too.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "panels/dialogs/CPreferencesDlg.h"
#include "panels/dialogs/PropertyDialogsResource.h"
#include "panels/dialogs/PropertyGridValues.h"
#include "services/settings/ViewerPreferences.h"
#include "toolkit/grid/cells/CSolGridCellBool.h"
#include "toolkit/grid/cells/CSolGridCellComboBox.h"
#include "toolkit/grid/cells/CSolGridCellVariant.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/property/CSolPropertyValue.h"

namespace preferences_test {

// Gives a test an empty settings key and removes it afterwards. Declare it before the Dialog, so
// that the values exist when the dialog reads them and the key outlives the dialog. Two at once
// would delete each other's values.
struct Settings {
  HKEY key = nullptr;
  Settings() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, g_strViewerSettingsKey);
    ::RegCreateKeyExW(HKEY_CURRENT_USER, g_strViewerSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr);
  }
  // The handle is closed first, because Windows keeps a deleted key until its last handle is
  // closed.
  ~Settings() {
    ::RegCloseKey(key);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, g_strViewerSettingsKey);
  }
  void Set(LPCWSTR name, DWORD value) {
    ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  // The size is in bytes and counts the terminating null, as REG_SZ expects.
  void Set(LPCWSTR name, const std::wstring& text) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     DWORD((text.size() + 1) * sizeof(wchar_t)));
  }
  // True for a value of whatever type, since neither type nor data is asked for.
  bool Has(LPCWSTR name) { return ::RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == 0; }
  DWORD Dword(LPCWSTR name) {
    // Stays 0xDEAD when the value is absent, so a missing value can't pass for an expected 0.
    DWORD value = 0xDEAD, size = sizeof value;
    ::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    return value;
  }
  std::wstring Text(LPCWSTR name) {
    wchar_t buffer[64] = {};
    // One character is held back, so the text ends with a null even if the stored one has none. An
    // absent value reads as empty text, just like a stored empty one.
    DWORD size = sizeof buffer - sizeof(wchar_t);
    ::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    return buffer;
  }
};

// Opens the preferences without a modal loop, so that a test can read the store and press OK
// itself. Values set in the registry after this constructor are not in the lists.
struct Dialog {
  CPreferencesDlg dialog{nullptr};
  CSolPropertyStore* store = nullptr;
  Dialog() {
    // Fixed before Create, so the resolution that OK writes does not depend on the machine's
    // display.
    dialog.m_nSystemDpi = 96;
    EXPECT_TRUE(dialog.Create(IDD_PREFERENCES, nullptr));
    // Null if the dialog made no stores; tests that use it directly should check it first.
    store = dialog.m_stores.empty() ? nullptr : dialog.m_stores[0];
  }
  // The ids are string resources: the path is built from the category's text, and 0 stands for no
  // subcategory.
  int List(UINT category, UINT name) { return ReadListProperty(BuildPropertyPath(category, 0), store, name); }
  // The cast is unchecked, so ask only for rows whose value cell is a list. Returns null when the
  // row isn't found.
  CSolGridCellComboBox* ListCell(UINT category, UINT name) {
    CSolPropertyValue* v =
        FindPropertyByPath(BuildPropertyPath(category, 0), LoadPropertyString(name), store);
    return v ? static_cast<CSolGridCellComboBox*>(v->GetValueCell()) : nullptr;
  }
  // SendMessage returns only after the command is handled, so the registry can be checked right
  // away.
  void Ok() { dialog.SendMessage(WM_COMMAND, IDOK, 0); }
};

// The three lists treat odd values differently: a ReadingOrder of 5 or -1 selects entry 2, a
// DefaultViewMode of 7 selects entry 0, and an absent StartAtLeft counts as 0 and selects entry 1.
TEST(PreferencesDlg, TheListsShowTheRegistryAndOkWritesThemBack) {
  struct Case {
    const wchar_t* name;
    bool present;
    DWORD value;
    UINT category, item;
    int shown;
  } cases[] = {
      {L"ReadingOrder", true, 5, 3161, 3163, 2},    {L"ReadingOrder", true, DWORD(-1), 3161, 3163, 2},
      {L"ReadingOrder", true, 1, 3161, 3163, 1},    {L"DefaultViewMode", true, 0, 3172, 3177, 0},
      {L"DefaultViewMode", true, 7, 3172, 3177, 0}, {L"DefaultViewMode", true, 3, 3172, 3177, 3},
      {L"StartAtLeft", false, 0, 3172, 3174, 1},    {L"StartAtLeft", true, 1, 3172, 3174, 2},
      {L"StartAtLeft", true, 2, 3172, 3174, 0},
  };
  for (const Case& c : cases) {
    // A new key for each case, so that an absent value is really absent and not left over from the
    // case before.
    Settings settings;
    if (c.present) settings.Set(c.name, c.value);
    Dialog d;
    EXPECT_EQ(d.List(c.category, c.item), c.shown) << c.name << " " << c.value;
  }
  // Choosing each "Show Cover Page" entry writes 2, 0 and 1.
  const DWORD written[] = {2, 0, 1};
  for (int index = 0; index < 3; ++index) {
    Settings settings;
    Dialog d;
    ASSERT_TRUE(d.ListCell(3172, 3174));
    d.ListCell(3172, 3174)->SetCurSel(index, TRUE);
    d.Ok();
    // The reverse of the table above: entry 0 writes 2, and a stored 2 selects entry 0 again.
    EXPECT_EQ(settings.Dword(L"StartAtLeft"), written[index]) << index;
  }
}

// Another case, a code outside the list, an overlong code and empty text all select entry 0.
TEST(PreferencesDlg, TheLanguageMatchesItsCodeExactly) {
  const struct {
    const wchar_t* lang;
    int shown;
  } cases[] = {{L"kor", 2}, {L"eng", 1}, {L"jpn", 0}, {L"KOR", 0}, {L"korkorkorkor", 0}, {L"", 0}};
  for (const auto& c : cases) {
    Settings settings;
    settings.Set(L"Lang", std::wstring(c.lang));
    Dialog d;
    EXPECT_EQ(d.List(3161, 3166), c.shown) << c.lang;
  }
  // Both dialogs below share this key. The inner blocks end the first one before the second opens,
  // which therefore starts from "eng".
  Settings settings;
  settings.Set(L"Lang", std::wstring(L"kor"));
  {
    Dialog d;
    d.ListCell(3161, 3166)->SetCurSel(1, TRUE);
    d.Ok();
    EXPECT_EQ(settings.Text(L"Lang"), L"eng");
  }
  {
    Dialog d;
    d.ListCell(3161, 3166)->SetCurSel(0, TRUE);
    d.Ok();
    // Entry 0 has no code of its own and is written as empty text.
    EXPECT_EQ(settings.Text(L"Lang"), L"");
  }
}

TEST(PreferencesDlg, OkWritesTheShownSettingsAndNoOthers) {
  Settings settings;
  // Shown as 4 whole seconds and so written back as 4000: the half second is lost by pressing OK,
  // even with nothing edited.
  settings.Set(L"SlideShowInterval", 4500);
  settings.Set(L"PageMargin", 12);
  // This value and the next two have no row in the grid, so they must come through OK unchanged.
  settings.Set(L"ShowSplash", 7);
  settings.Set(L"FullScreenToolBar", 9);
  settings.Set(L"TextColor", 0x123456);
  // Text where a number is expected; the list must fall back to entry 0 instead of using the
  // bytes.
  settings.Set(L"ReadingOrder", std::wstring(L"wrong type"));
  Dialog d;
  const CString slides = BuildPropertyPath(3137, 0);
  EXPECT_EQ(ReadIntProperty(slides, d.store, 3139), 4);
  EXPECT_EQ(ReadIntProperty(BuildPropertyPath(3101, 3103), d.store, 3107), 12);
  EXPECT_EQ(d.List(3161, 3163), 0) << "a value of the wrong type reads as 0";
  EXPECT_TRUE(ReadBoolProperty(BuildPropertyPath(3101, 3125), d.store, 3129))
      << "system resolution when absent";
  d.Ok();
  EXPECT_EQ(settings.Dword(L"SlideShowInterval"), 4000u);
  EXPECT_EQ(settings.Dword(L"PageMargin"), 12u);
  // The system resolution is on, so the type is 0 and the resolution is the 96 set in Dialog.
  EXPECT_EQ(settings.Dword(L"DeviceResolutionType"), 0u);
  EXPECT_EQ(settings.Dword(L"DeviceResolution"), 96u);
  EXPECT_EQ(settings.Dword(L"ShowSplash"), 7u);
  EXPECT_EQ(settings.Dword(L"FullScreenToolBar"), 9u);
  EXPECT_EQ(settings.Dword(L"TextColor"), 0x123456u);
  // Settings that were absent and have no row must stay absent: OK may not create them with
  // defaults.
  EXPECT_FALSE(settings.Has(L"UseDocColoring"));
  EXPECT_FALSE(settings.Has(L"PaperColor"));
  EXPECT_FALSE(settings.Has(L"FullScreenScroller"));
}

TEST(PreferencesDlg, PathsFindNothingOutsideTheStoreAndMatchNamesExactly) {
  Settings settings;
  Dialog d;
  ASSERT_TRUE(d.store);
  EXPECT_EQ(BuildPropertyPath(3101, 3103), CString(L"Screen Display\\Background"));
  EXPECT_TRUE(FindPropertyByPath(L"Screen Display\\Background", L"Margins", d.store));
  EXPECT_FALSE(FindPropertyByPath(L"Screen Display\\Background", L"margins", d.store));
  EXPECT_FALSE(FindPropertyByPath(L"screen display\\Background", L"Margins", d.store));
  EXPECT_FALSE(FindPropertyByPath(L"Nowhere", L"Margins", d.store));
  // The trailing backslash adds an empty last part, which matches no category.
  EXPECT_FALSE(FindPropertyByPath(L"Screen Display\\", L"Margins", d.store));
  // A path that isn't found reads as 0, so the result can't tell a missing row from a zero.
  EXPECT_EQ(ReadIntProperty(L"Nowhere", d.store, 3107), 0);
  EXPECT_EQ(ReadListProperty(L"Nowhere", d.store, 3163), 0);
  // A list index outside the entries selects nothing and reads -1.
  CSolPropertyCategory* scratch = new CSolPropertyCategory(L"Scratch");
  d.store->InsertItem(scratch, -1);
  scratch->InsertItem(MakeListProperty(3163, 3164, {CString(L"a"), CString(L"b")}, 5), -1);
  EXPECT_EQ(ReadListProperty(L"Scratch", d.store, 3163), -1);
}

}  // namespace preferences_test

namespace preferences_test {

HWND gShown = nullptr;
// A timer without a window is run by the dialog's own message loop, which is how this gets called
// while DoModal blocks the test. It stops itself first, so it fires once.
void CALLBACK CloseShown(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  gShown = ::FindWindowW(L"#32770", L"Preferences");
  // Posted rather than sent, so the callback returns before the dialog starts to close.
  if (gShown) ::PostMessageW(gShown, WM_COMMAND, IDCANCEL, 0);
}

TEST(PreferencesDlg, RunsModallyAndCancelWritesNothing) {
  Settings settings;
  settings.Set(L"PageMargin", 12);
  // Cleared, and the timer started, before DoModal, which does not return until the dialog is
  // closed.
  gShown = nullptr;
  ::SetTimer(nullptr, 0, 300, CloseShown);
  CPreferencesDlg dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(gShown);
  EXPECT_EQ(settings.Dword(L"PageMargin"), 12u);
  // OK writes this value, so its absence shows that Cancel skipped the writing.
  EXPECT_FALSE(settings.Has(L"SlideShowInterval"));
}

}  // namespace preferences_test
