// The table of contents under Wine: a textbook folder made by the test (a labelled document
// beside config.xml in UTF-8 and in EUC-KR, chapter folder ch1 present and ch2 missing): the
// tree's levels, pictures and marks, the widening at opening, expanding by the icon, a click
// that turns to the labelled page, the subject, and files that are not what they should be.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "book/CPDFBook.h"
#include "panels/CTocDlg.h"
#include "panels/PanelsResource.h"
#include "panels/TocRules.h"
#include "services/files/FileUtils.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// The length of -1 makes the count n include the terminating null, so w ends in one. Building the
// CString from c_str() stops at that null and drops it.
CString TocWide(const std::string& utf8) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return CString(w.c_str());
}

// Eleven pages labelled 10 to 20.
std::string LabelledPdf() {
  PdfFixture pdf;
  std::string kids;
  // The page objects take the numbers 10 to 20, the same as the labels, but the labels do not come
  // from them.
  for (int i = 0; i < 11; ++i) kids += std::to_string(10 + i) + " 0 R ";
  // The label range starts at page index 0 with decimal numbers from 10, so label minus 9 is the
  // page: label 16 is page 7.
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D /St 10 >>] >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count 11 >>");
  for (int i = 0; i < 11; ++i) pdf.object(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  return pdf.finishClassic("/Root 1 0 R");
}

// Each entry stands for one case: a sample mark, a third level, an entry without a label (dropped
// together with its child), a page without digits, and a second chapter whose folder is missing.
// The second list names the same document in other letter case, yet the expected tree holds the
// first list alone.
const char kConfig[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<dorvan><subject>\xEA\xB3\xBC\xED\x95\x99 Science</subject>\n"
    " <toc_list filename=\"Lesson.PDF\">\n"
    "  <toc label=\"1. Matter\" page=\"10\">\n"
    "   <toc label=\"1.1 Atoms\" page=\"12\" isSample=\"TRUE\">\n"
    "    <toc label=\"1.1.1 \xEC\x9B\x90\xEC\x9E\x90 and the very long title of a small section\" "
    "page=\"13\"/>\n"
    "   </toc>\n"
    "   <toc page=\"14\"><toc label=\"hidden\" page=\"14\"/></toc>\n"
    "   <toc label=\"1.2 Molecules\" page=\"x\"/>\n"
    "  </toc>\n"
    "  <toc label=\"2. Energy\" page=\"16\"/>\n"
    " </toc_list>\n"
    " <toc_list filename=\"lesson.pdf\"><toc label=\"the second list\" page=\"11\"/></toc_list>\n"
    "</dorvan>\n";

// Stands in for the reader page and records what the dialog asks of it. Textbook's destructor
// relies on gone to know whether the dialog pointer may still be used.
class FakeOwner : public TocDlgOwner {
public:
  CWnd window;
  std::vector<int> tools;
  bool gone = false;
  CWnd* TocOwnerWindow() override { return &window; }
  bool TocOwnerShowsOnePage() override { return false; }
  void TocOwnerToolCommand(int id) override { tools.push_back(id); }
  void TocDlgGone() override { gone = true; }
};

// Members are destroyed in reverse order, so dir, declared first, outlives the book opened from
// it.
struct Textbook {
  TestTempDir dir;
  std::unique_ptr<CPDFBook> book;
  FakeOwner owner;
  CTocDlg* dialog = nullptr;

  // The files and the chapter folder must exist before the book is opened and the dialog created,
  // since the tree and its marks are built from them.
  explicit Textbook(const std::string& config, bool makeChapter1 = true) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    const std::string pdf = dir.write("Lesson.PDF", LabelledPdf());
    dir.write("config.xml", config);
    if (makeChapter1) ::CreateDirectoryW(TocWide(dir.path("ch1")), nullptr);
    book.reset(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    // A fatal assertion returns from its function and cannot stand in a constructor, so a failed
    // open is reported and the set-up goes on.
    EXPECT_EQ(book->Open(TocWide(pdf)), 1);
    owner.window.CreateEx(0, nullptr, L"reader page", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                          nullptr);
    dialog = new CTocDlg(book.get());
    EXPECT_TRUE(dialog->Create(IDD_TOC_DIALOG, &owner.window));
    // Attached once Create has returned and before the dialog is shown, so that later calls
    // through m_pOwner are recorded.
    dialog->m_pOwner = &owner;
    // SWP_NOSIZE ignores the two zeros and keeps the size the dialog gave itself at opening, which
    // the widening test measures.
    dialog->SetWindowPos(nullptr, 300, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog->ShowWindow(SW_SHOW);
  }
  ~Textbook() {
    // gone is tested first, so a dialog that has reported its end is not dereferenced. The dialog
    // goes before the book it was given and before its parent window.
    if (!owner.gone && dialog->m_hWnd) dialog->DestroyWindow();
    book->Close(false);
    owner.window.DestroyWindow();
  }
  CTreeCtrl& tree() { return dialog->GetTree(); }
  HTREEITEM First(HTREEITEM parent) { return parent ? tree().GetChildItem(parent) : tree().GetRootItem(); }
  // "text/image/page/marks" per item, children in brackets.
  std::string Text(HTREEITEM parent = nullptr) {
    std::string out;
    for (HTREEITEM item = First(parent); item; item = tree().GetNextSiblingItem(item)) {
      if (!out.empty()) out += ",";
      int image = 0, selected = 0;
      tree().GetItemImage(item, image, selected);
      // The item data packs the page number and the mark bits into one value; TocItemPage takes
      // out the page.
      const uint32_t data = static_cast<uint32_t>(tree().GetItemData(item));
      // The cut at 9 counts UTF-8 bytes, not characters: "1.1.1 " takes 6 and the one Korean
      // character after it 3, so no character is split.
      out += std::string(CW2A(tree().GetItemText(item).GetString(), CP_UTF8)).substr(0, 9) + "/" +
             std::to_string(image) + "/" + std::to_string(kv::panels::TocItemPage(data)) +
             (data & kv::panels::kTocSampleFlag ? "/S" : "") +
             (data & kv::panels::kTocNeedsCopyFlag ? "/C" : "");
      if (tree().GetChildItem(item)) out += "[" + Text(item) + "]";
    }
    return out;
  }
  // A real click of the tree at a point left of, or on, the item's label.
  void Click(HTREEITEM item, bool onIcon) {
    CRect r;
    // TRUE asks for the label's rectangle alone, so 10 pixels left of it should be the icon. The
    // hit test below confirms this before the click is sent.
    ASSERT_TRUE(tree().GetItemRect(item, &r, TRUE));
    CPoint at(onIcon ? r.left - 10 : r.left + 6, (r.top + r.bottom) / 2);
    UINT flags = 0;
    tree().HitTest(at, &flags);
    ASSERT_TRUE(flags & (onIcon ? TVHT_ONITEMICON : TVHT_ONITEMLABEL)) << flags;
    kvgui::ClickButton(tree().m_hWnd, at, kvgui::Button::Left);
    // Twenty rounds of at least 10 ms each also dispatch messages that arrive some time after the
    // click, such as timers.
    for (int i = 0; i < 20; ++i) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      ::Sleep(10);
    }
  }
};

// The input is UTF-8 despite the name; it passes through UTF-16 to code page 949.
std::string Latin1ToEucKr(const std::string& utf8Config) {
  // The same file converted to EUC-KR through the system's code page 949.
  const CString wide = TocWide(utf8Config);
  int n = ::WideCharToMultiByte(949, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  ::WideCharToMultiByte(949, 0, wide, -1, &out[0], n, nullptr, nullptr);
  // n counted the terminating null, which would otherwise stay at the end of the file's text.
  out.resize(strlen(out.c_str()));
  const std::string from = "encoding=\"UTF-8\"";
  // The declaration must name the new encoding. The input has to contain the UTF-8 one, or replace
  // throws on the position npos.
  out.replace(out.find(from), from.size(), "encoding=\"EUC-KR\"");
  return out;
}

TEST(TocDlg, TheDocumentsListThreeLevelsDeepWithMarksInUtf8AndEucKr) {
  for (const std::string& config : {std::string(kConfig), Latin1ToEucKr(kConfig)}) {
    Textbook t(config);
    // Picture 0 is a closed entry with children and 2 one without. The page "x" gives 0, and /C
    // marks chapter 2, whose folder is missing.
    EXPECT_EQ("1. Matter/0/10[1.1 Atoms/0/12/S[1.1.1 \xEC\x9B\x90/2/13],1.2 Molec/2/0],2. Energy/2/16/C",
              t.Text());
    EXPECT_EQ(L"\xACFC\xD559 Science", std::wstring(GetContentSubject(t.book.get()).GetString()));
  }
}

TEST(TocDlg, WidensOnceExpandsByTheIconAndTurnsToTheLabelledPage) {
  Textbook t(kConfig);
  // The long entry is wider than the template's tree: the dialog grew at opening.
  CRect client, tree;
  t.dialog->GetClientRect(&client);
  EXPECT_GT(client.Width(), 400);
  const HTREEITEM matter = t.tree().GetRootItem();
  t.Click(matter, true);
  int image = -1, selected = -1;
  t.tree().GetItemImage(matter, image, selected);
  EXPECT_EQ(1, image);
  EXPECT_TRUE(t.tree().GetItemState(matter, TVIS_EXPANDED) & TVIS_EXPANDED);
  const HTREEITEM atoms = t.tree().GetChildItem(matter);
  t.Click(atoms, true);
  kvgui::Image shot;
  // The picture is for looking at; a failed capture does not fail the test.
  if (kvgui::Capture(t.dialog->m_hWnd, false, shot))
    kvgui::SavePng(shot, kvgui::ScreenshotFolder() + L"\\toc-dialog.png");
  t.Click(matter, true);
  t.tree().GetItemImage(matter, image, selected);
  EXPECT_EQ(0, image);
  EXPECT_FALSE(t.tree().GetItemState(matter, TVIS_EXPANDED) & TVIS_EXPANDED);

  // "2. Energy" names page 16: the seventh page, in single-page view.
  t.Click(t.tree().GetNextSiblingItem(matter), false);
  // Label 16 in a document starting at 10 is page 16 - 10 + 1 = 7.
  EXPECT_EQ(7, t.book->GetCurrentPage());
  EXPECT_EQ(std::vector<int>{902}, t.owner.tools);
  EXPECT_EQ(1, t.book->GetViewMode());
  // An entry whose page has no digits does nothing.
  t.Click(matter, true);
  t.owner.tools.clear();
  // The chapter was opened again because a hidden item has no rectangle to click. The unlabelled
  // entry is not in the tree, so the sibling after "1.1 Atoms" is "1.2 Molecules".
  t.Click(t.tree().GetNextSiblingItem(t.tree().GetChildItem(matter)), false);
  EXPECT_EQ(7, t.book->GetCurrentPage());
  EXPECT_TRUE(t.owner.tools.empty());

  t.dialog->SendMessage(WM_CLOSE);
  t.dialog->DestroyWindow();
  // With gone set, the destructor leaves the dialog pointer alone.
  EXPECT_TRUE(t.owner.gone);
}

TEST(TocDlg, FilesThatAreNotWhatTheyShouldBeLeaveTheTreeEmpty) {
  std::string many = "<?xml version=\"1.0\"?><dorvan><toc_list filename=\"lesson.pdf\">";
  // The page number does not fit in 32 bits, and the entries exceed the limit: the list is
  // expected to be cut at kMaxTocEntries, not refused.
  for (int i = 0; i < 100000; ++i) many += "<toc label=\"e\" page=\"99999999999\"/>";
  many += "</toc_list></dorvan>";
  // Deeper than the tree shows (the parser refuses far deeper files whole).
  std::string deep = "<?xml version=\"1.0\"?><dorvan><toc_list filename=\"lesson.pdf\">";
  // One entry per level, so the item count equals the depth shown: kMaxTocDepth here, and 0 for
  // the 100,000 levels below.
  for (int i = 0; i < 200; ++i) deep += "<toc label=\"d\" page=\"10\">";
  for (int i = 0; i < 200; ++i) deep += "</toc>";
  deep += "</toc_list></dorvan>";
  std::string deeper = "<?xml version=\"1.0\"?><dorvan><toc_list filename=\"lesson.pdf\">";
  for (int i = 0; i < 100000; ++i) deeper += "<toc label=\"d\" page=\"10\">";
  for (int i = 0; i < 100000; ++i) deeper += "</toc>";
  deeper += "</toc_list></dorvan>";
  const struct {
    const char* what;
    std::string config;
    // Items in the whole tree, those under closed entries included.
    UINT count;
  } cases[] = {
      {"not well-formed", "<dorvan><toc_list filename=\"Lesson.PDF\"><toc label=\"a\" page=\"10\">", 0},
      {"a document type",
       "<?xml version=\"1.0\"?><!DOCTYPE dorvan [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]>"
       "<dorvan><toc_list filename=\"Lesson.PDF\"><toc label=\"&x;\" page=\"10\"/></toc_list></dorvan>",
       0},
      {"empty", "", 0},
      {"another root", "<book><toc_list filename=\"Lesson.PDF\"><toc label=\"a\"/></toc_list></book>", 0},
      {"another document", "<dorvan><toc_list filename=\"Other.pdf\"><toc label=\"a\"/></toc_list></dorvan>",
       0},
      {"100,000 entries", many, UINT(kv::panels::kMaxTocEntries)},
      {"200 deep", deep, UINT(kv::panels::kMaxTocDepth)},
      {"100,000 deep", deeper, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Textbook t(c.config, false);
    EXPECT_EQ(c.count, t.tree().GetCount());
    // The dialog is expected to stay open even with nothing to list.
    EXPECT_TRUE(::IsWindow(t.dialog->m_hWnd));
    // The subject falls back to the document named on the command line: none here.
    EXPECT_EQ(CString(), GetContentSubject(t.book.get()));
  }
}

}  // namespace
