// The attachments panel's texts and the names its files are written under.
#include <gtest/gtest.h>

#include <set>

#include "panels/AttachmentRules.h"

using namespace kv::panels;

// The unit changes at 1024 and again at 1048576, with one decimal for KB and two for MB, and
// nothing above MB. Rounding comes after the unit is chosen, so 1048575 / 1024 = 1023.999 shows as
// 1024.0 KB rather than 1.00 MB. A negative size falls through to the Byte form.
TEST(AttachmentRules, SizeAndPageTexts) {
  struct Case {
    int size;
    const wchar_t* text;
  } cases[] = {
      {0, L"0 Byte"},        {1023, L"1023 Byte"},      {1024, L"1.0 KB"}, {1048575, L"1024.0 KB"},
      {1048576, L"1.00 MB"}, {104857600, L"100.00 MB"}, {-1, L"-1 Byte"},  {2147483647, L"2048.00 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(attachmentSizeText(c.size), c.text) << c.size;
  EXPECT_EQ(attachmentPageText(2), L"2 Page");
  EXPECT_EQ(attachmentPageText(0), L"");
}

TEST(AttachmentRules, SaveFilterAndPdfTest) {
  std::wstring lower;
  EXPECT_EQ(attachmentSaveFilter(L"C:\\tmp\\table.xlsx", &lower), L"XLSX File(*.xlsx)|*.xlsx||");
  EXPECT_EQ(lower, L"xlsx");
  EXPECT_EQ(attachmentSaveFilter(L"C:\\a.b\\Lesson.PdF"), L"PDF File(*.pdf)|*.pdf||");
  // Without an extension, a dot in a folder's name does not make one.
  EXPECT_EQ(attachmentSaveFilter(L"C:\\a.b\\README", &lower), L" File(*.)|*.||");
  // lower still held xlsx from the first call, so this proves the output is overwritten even when
  // there is no extension.
  EXPECT_EQ(lower, L"");

  EXPECT_TRUE(isPdfPath(L"C:\\x\\lesson.PDF"));
  EXPECT_TRUE(isPdfPath(L"a.pdf"));
  EXPECT_FALSE(isPdfPath(L"a.pdfx"));
  EXPECT_FALSE(isPdfPath(L"pdf"));
  EXPECT_FALSE(isPdfPath(L""));
}

// The name is reduced to what follows the last slash, backslash or colon, and an empty remainder
// becomes "attachment". Windows reserves device names whatever extension follows, so the part
// before the first dot decides, with its trailing spaces ignored: "lpt9 .log" gets the underscore,
// "com10" does not. A lone surrogate is replaced, a proper pair kept.
TEST(AttachmentRules, SafeNamesStayOneOrdinaryFileInTheFolder) {
  struct Case {
    std::wstring name, safe;
  } cases[] = {
      {L"notes.txt", L"notes.txt"},
      {L"..\\..\\evil.txt", L"evil.txt"},
      {L"C:\\Windows\\win.ini", L"win.ini"},
      {L"\\\\server\\share\\x", L"x"},
      {L"a/../../b", L"b"},
      {L"x:y", L"y"},
      {L"CON", L"_CON"},
      {L"nul.txt", L"_nul.txt"},
      {L"Com1.tar.gz", L"_Com1.tar.gz"},
      {L"lpt9 .log", L"_lpt9 .log"},
      {L"conout$", L"_conout$"},
      {L"console.txt", L"console.txt"},
      {L"com10", L"com10"},
      {L"name. ", L"name"},
      {L"a<b>c|d?e*f\"g.txt", L"a_b_c_d_e_f_g.txt"},
      {std::wstring(L"tab\there\x01.txt"), L"tab_here_.txt"},
      {L"", L"attachment"},
      {L"..", L"attachment"},
      {L" . . ", L"attachment"},
      {L"dir\\", L"attachment"},
      {std::wstring(1, wchar_t(0xD800)) + L"x", L"_x"},
      {std::wstring(L"\xD83D\xDE00.txt"), std::wstring(L"\xD83D\xDE00.txt")},
  };
  for (const Case& c : cases) EXPECT_EQ(safeAttachmentName(c.name), c.safe);

  // 300 characters are cut, the extension kept, and the result is no device name.
  const std::wstring longName = std::wstring(300, L'a') + L".docx";
  const std::wstring cut = safeAttachmentName(longName);
  EXPECT_LE(cut.size(), kMaxAttachmentName);
  EXPECT_EQ(cut.substr(cut.size() - 5), L".docx");
  // Before the cut the stem ends in x and is no device name. Cutting drops the x and leaves CON
  // with spaces, so the device check has to hold for the shortened name.
  EXPECT_EQ(safeAttachmentName(L"CON" + std::wstring(200, L' ') + L"x.txt").substr(0, 4), L"_CON");
  // A surrogate pair at the cut is not split.
  std::wstring pairs;
  for (int i = 0; i < 100; ++i) pairs += L"\xD83D\xDE00";
  const std::wstring pairsCut = safeAttachmentName(pairs);
  EXPECT_LE(pairsCut.size(), kMaxAttachmentName);
  // The input consists solely of two-unit pairs, so an odd length would mean half a pair was left.
  EXPECT_EQ(pairsCut.size() % 2, 0u);
}

// The rest of the path after the folder and one separator must be a single component: not empty,
// not a dot name, with no further separator or colon. The folder itself may end in a backslash,
// and case is ignored.
TEST(AttachmentRules, OnlyOneComponentDirectlyInTheFolderIsInside) {
  const std::wstring folder = L"C:\\Users\\me\\AppData\\Roaming\\TavroReader\\EmbeddedFiles";
  EXPECT_TRUE(pathInsideFolder(folder, folder + L"\\a.txt"));
  EXPECT_TRUE(pathInsideFolder(folder + L"\\", folder + L"\\a.txt"));
  EXPECT_TRUE(
      pathInsideFolder(folder, L"c:\\users\\ME\\appdata\\roaming\\tavroreader\\embeddedfiles\\a.txt"));
  const std::wstring outside[] = {
      folder + L"\\..\\evil.txt",
      folder + L"\\sub\\a.txt",
      folder + L"\\..",
      folder + L"\\.",
      folder + L"\\",
      folder,
      folder + L"X\\a",
      folder + L"\\x:y",
      L"C:\\Windows\\win.ini",
      folder + L"\\a/b",
  };
  for (const std::wstring& path : outside) EXPECT_FALSE(pathInsideFolder(folder, path));
  // With an empty folder, "\a.txt" would otherwise pass as a separator plus one component.
  EXPECT_FALSE(pathInsideFolder(L"", L"\\a.txt"));
}

TEST(AttachmentRules, EveryItemGetsAFileOfItsOwn) {
  std::set<std::wstring> files;
  // The callback only looks names up, so each result must be inserted before the next call or the
  // same name comes back.
  auto taken = [&](const std::wstring& name) { return files.count(name) > 0; };
  for (const wchar_t* name : {L"a.txt", L"a.txt", L"a.txt", L"README", L"README", L".profile", L".profile"})
    files.insert(uniqueAttachmentName(name, taken));
  // Seven calls must yield seven entries, since a repeated name would shrink the set. The number
  // goes before the extension, and a leading dot does not start one.
  EXPECT_EQ(files, (std::set<std::wstring>{L"a.txt", L"a (2).txt", L"a (3).txt", L"README", L"README (2)",
                                           L".profile", L".profile (2)"}));
  // The last argument bounds the search, and an empty result tells the caller that no free name
  // was found.
  EXPECT_EQ(uniqueAttachmentName(
                L"x", [](const std::wstring&) { return true; }, 5),
            L"");
}

// Hours are shown modulo 12, so noon is PM 00 and 14 is PM 02; the zone suffix is ignored without
// shifting the time. Text lacking the D: prefix or the full fourteen characters after it comes
// back unchanged, while an unreadable month becomes 00.
TEST(AttachmentRules, DisplayDates) {
  struct Case {
    const wchar_t* text;
    const wchar_t* shown;
  } cases[] = {
      {L"D:20261217143005", L"2026/12/17 PM 02:30:05"},
      {L"D:20261217143005+01'00'", L"2026/12/17 PM 02:30:05"},
      {L"D:20260101000000Z", L"2026/01/01 AM 00:00:00"},
      {L"D:20260101120000", L"2026/01/01 PM 00:00:00"},
      {L"D:2026xx01120000", L"2026/00/01 PM 00:00:00"},
      {L"D:202612171430", L"D:202612171430"},
      {L"20261217143005+01", L"20261217143005+01"},
      {L"D:X0261217143005", L"D:X0261217143005"},
      {L"yesterday afternoon", L"yesterday afternoon"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(formatPdfDisplayDate(c.text), c.shown) << c.text;
  EXPECT_EQ(formatPdfDisplayDate(L"D:20260101090000", L"am", L"pm"), L"2026/01/01 am 09:00:00");
}
