// The resource manager over the test program's own resources: the language-aware lookups,
// accelerator tables and menus built from resource bytes, and the right-to-left query.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mfc/window/CMenu.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"
#include "toolkit/foundation/tests/fixtures/CommandTestIds.h"

namespace {

std::wstring ResourceText(const CString& s) { return std::wstring(s.GetString()); }

// Builds a manager with language-aware lookups switched on and wDesired as the language to try
// first. It is returned by value, so CSolResourceManager has to stay copyable or movable.
CSolResourceManager CustomManager(WORD wDesired) {
  CSolResourceManager m;
  m.AllowCustomLang(TRUE);
  m.SetLangIdDesired(wDesired);
  return m;
}

// Pins the order of the lookup with 1049 desired: a string that exists in Russian is answered with
// 1049, one that exists in English alone falls back to 1033. An empty English string still counts
// as found, so an empty text by itself does not mean failure. For an id found in neither language
// the reported language is 1033 and the module is null.
TEST(ResourceManager, StringsByLanguage) {
  CSolResourceManager m = CustomManager(1049);
  struct Case {
    UINT id;
    BOOL found;
    const wchar_t* text;
    WORD lang;
  } cases[] = {
      {IDS_ENGLISH_ONLY, TRUE, L"English only", 1033},
      {IDS_ENGLISH_EMPTY, TRUE, L"", 1033},
      {IDS_RUSSIAN_ONLY, TRUE, L"Russian only", 1049},
      {IDS_NOWHERE, FALSE, L"", 1033},
  };
  for (const auto& c : cases) {
    // The outputs start with values that no case expects, so the checks also prove that LoadString
    // writes all three when it fails: the text is emptied and the module is set to null.
    CString text = L"stale";
    WORD lang = 0;
    HINSTANCE module = reinterpret_cast<HINSTANCE>(1);
    EXPECT_EQ(m.LoadString(text, c.id, &lang, &module), c.found) << c.id;
    EXPECT_EQ(ResourceText(text), c.text) << c.id;
    EXPECT_EQ(lang, c.lang) << c.id;
    EXPECT_EQ(module, c.found ? ::GetModuleHandleW(nullptr) : nullptr) << c.id;
  }
  // Desired 1033: the Russian block is not tried.
  CSolResourceManager english = CustomManager(1033);
  CString text;
  EXPECT_FALSE(english.LoadString(text, IDS_RUSSIAN_ONLY));
  // Off, the class library's lookup answers.
  CSolResourceManager plain;
  EXPECT_TRUE(plain.LoadString(text, IDS_ENGLISH_ONLY));
  EXPECT_EQ(ResourceText(text), L"English only");
}

// Loads one accelerator resource twice, through the manager and through Windows, and compares the
// two tables entry by entry. The entries are compared by position, so their order has to agree as
// well as their contents.
TEST(ResourceManager, AcceleratorsEqualTheSystemsTable) {
  CSolResourceManager m = CustomManager(1049);
  WORD lang = 0;
  HACCEL mine = m.LoadAcceleratorTable(IDR_CMD_MENU, &lang);
  ASSERT_NE(mine, nullptr);
  // The desired language is 1049, but the table is expected to come from the 1033 fallback.
  EXPECT_EQ(lang, 1033);
  HACCEL system = ::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_CMD_MENU));
  ASSERT_NE(system, nullptr);
  // With a null destination CopyAcceleratorTableW copies nothing and returns the number of
  // entries. Both counts are asserted before the vectors are sized, so n entries fit each table.
  const int n = ::CopyAcceleratorTableW(system, nullptr, 0);
  ASSERT_EQ(n, 3);
  ASSERT_EQ(::CopyAcceleratorTableW(mine, nullptr, 0), n);
  std::vector<ACCEL> a(n), b(n);
  ::CopyAcceleratorTableW(mine, a.data(), n);
  ::CopyAcceleratorTableW(system, b.data(), n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(a[i].fVirt, b[i].fVirt) << i;
    EXPECT_EQ(a[i].key, b[i].key) << i;
    EXPECT_EQ(a[i].cmd, b[i].cmd) << i;
  }
  ::DestroyAcceleratorTable(mine);
  ::DestroyAcceleratorTable(system);
  EXPECT_EQ(m.LoadAcceleratorTable(9999), nullptr);
}

// Walks two menus in parallel and descends into their submenus. It has to return void, because a
// failing ASSERT leaves the function with a plain return. That return ends this level only: the
// calling level carries on with its next item.
void ExpectSameMenu(HMENU a, HMENU b) {
  ASSERT_EQ(::GetMenuItemCount(a), ::GetMenuItemCount(b));
  for (int i = 0; i < ::GetMenuItemCount(a); ++i) {
    wchar_t ta[256] = {}, tb[256] = {};
    MENUITEMINFOW ia = {}, ib = {};
    ia.cbSize = ib.cbSize = sizeof ia;
    ia.fMask = ib.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    ia.dwTypeData = ta;
    ib.dwTypeData = tb;
    // The buffers are zeroed and one character longer than cch says, so the texts end with a zero
    // whatever is copied. Longer texts are compared by their beginnings only.
    ia.cch = ib.cch = 255;
    ASSERT_TRUE(::GetMenuItemInfoW(a, UINT(i), TRUE, &ia));
    ASSERT_TRUE(::GetMenuItemInfoW(b, UINT(i), TRUE, &ib));
    // A popup's id is its menu handle.
    if (!ia.hSubMenu) {
      EXPECT_EQ(ia.wID, ib.wID) << i;
    }
    EXPECT_EQ(ia.fType, ib.fType) << i;
    EXPECT_EQ(ia.fState, ib.fState) << i;
    EXPECT_EQ(std::wstring(ta), std::wstring(tb)) << i;
    EXPECT_EQ(ia.hSubMenu != nullptr, ib.hSubMenu != nullptr) << i;
    if (ia.hSubMenu && ib.hSubMenu) ExpectSameMenu(ia.hSubMenu, ib.hSubMenu);
  }
}

// Compares the menu the manager builds with the one Windows loads for the same id. The system's
// menu belongs to no window, so the test has to destroy it itself.
TEST(ResourceManager, MenuFromResourceBytes) {
  CSolResourceManager m = CustomManager(1049);
  CMenu menu;
  ASSERT_TRUE(m.LoadMenu(&menu, IDR_CMD_MENU));
  HMENU system = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_CMD_MENU));
  ASSERT_NE(system, nullptr);
  ExpectSameMenu(menu.m_hMenu, system);
  ::DestroyMenu(system);
  // Loading again replaces the menu; a missing one leaves FALSE.
  ASSERT_TRUE(m.LoadMenu(&menu, IDR_CMD_MENU));
  // A second, empty CMenu takes the failing load, so the result does not depend on the menu that
  // is still held.
  CMenu none;
  EXPECT_FALSE(m.LoadMenu(&none, 9999));
  menu.DestroyMenu();
}

// Covers the bitmap load, the raw lookups by type and name, and the locale query, all with 1049
// desired.
TEST(ResourceManager, BitmapsAndLookups) {
  CSolResourceManager m = CustomManager(1049);
  WORD lang = 0;
  HBITMAP bitmap = m.LoadBitmap(IDR_CMD_TOOLS, &lang);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm = {};
  ::GetObjectW(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 48);
  EXPECT_EQ(bm.bmHeight, 15);
  ::DeleteObject(bitmap);
  // Starts as a non-null value to show that a failed lookup clears it. As with a missing string,
  // the language reported for a missing resource is 1033.
  HRSRC hRsrc = reinterpret_cast<HRSRC>(1);
  EXPECT_EQ(m.FindResourceHandle(MAKEINTRESOURCEW(241), MAKEINTRESOURCEW(9999), &lang, &hRsrc), nullptr);
  EXPECT_EQ(hRsrc, nullptr);
  EXPECT_EQ(lang, 1033);
  CSolResourceBuffer buffer;
  ASSERT_TRUE(m.LoadResourceBuffer(buffer, MAKEINTRESOURCEW(241), MAKEINTRESOURCEW(IDR_CMD_TOOLS)));
  EXPECT_EQ(buffer.GetSize(), 16u);
  wchar_t text[16] = {};
  // The locale query follows the manager's desired language and not the user's: 1049 gives "ru".
  EXPECT_GT(m.GetLocaleInfo(LOCALE_SISO639LANGNAME, text, 16), 0);
  EXPECT_EQ(std::wstring(text), L"ru");
}

// Three sources can decide the answer. A layout of 0 or 1 forces it, while -1 leaves it to the
// language: the user's by default, or the desired one once custom languages are allowed.
TEST(ResourceManager, RightToLeftQuery) {
  CSolResourceManager m;
  const bool hebrew = ::GetUserDefaultLangID() == 0x040D;
  // Under tools/wine-run with LANG=he_IL.UTF-8 the user language must be Hebrew.
  if (std::getenv("KAVIRO_EXPECT_HEBREW")) {
    ASSERT_TRUE(hebrew) << std::hex << ::GetUserDefaultLangID();
  }
  EXPECT_EQ(m.OnQueryLangLayout() != FALSE, hebrew);
  // SetLangLayout returns the setting it replaces, here the initial -1.
  EXPECT_EQ(m.SetLangLayout(0), -1);
  EXPECT_FALSE(m.OnQueryLangLayout());
  m.SetLangLayout(1);
  EXPECT_TRUE(m.OnQueryLangLayout());
  m.SetLangLayout(-1);
  m.AllowCustomLang(TRUE);
  m.SetLangIdDesired(0x0401);
  EXPECT_TRUE(m.OnQueryLangLayout());
  m.SetLangIdDesired(0x040D);
  EXPECT_FALSE(m.OnQueryLangLayout());
}

// A fresh holder supplies a manager on the first Get, with 1033 desired, layout -1 and custom
// languages off. After Install(nullptr) the holder must still supply one. The pointer from before
// is not used again, since Install may have replaced that manager.
TEST(ResourceManager, HolderMakesAndReplaces) {
  CSolResourceManagerHolder holder;
  CSolResourceManager* first = holder.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetLangIdDesired(), 1033);
  EXPECT_EQ(first->GetLangLayout(), -1);
  EXPECT_FALSE(first->IsCustomLangAllowed());
  holder.Install(nullptr);
  EXPECT_NE(holder.Get(), nullptr);
}

}  // namespace
