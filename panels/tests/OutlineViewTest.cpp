// The outline panel under Wine over a book of a hand-made document: the tree's items and
// texts, placeholders loaded once, the page search and synchronising, the drag marks and a drop
// that the editor writes, and outlines that loop or nest ten thousand deep.
#include <windows.h>

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/outline/PdfOutlineItem.h"
#include "panels/COutlineView.h"
#include "panels/PanelsResource.h"
#include "platform/mfc/base/StringConversion.h"
#include "platform/mfc/window/CWinApp.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// The application object of the test program, with its registry profile under a key of its own.
class CPanelsTestApp : public CWinApp {
public:
  CPanelsTestApp() : CWinApp(L"Kaviro Panels Tests") { SetRegistryKey(L"KaviroTests"); }
};
CPanelsTestApp theApp;

// GDI+ and the engine's shared objects for the books, and a settings key of the tests' own.
class PanelsEnvironment : public ::testing::Environment {
public:
  // Runs once before the first test, so GDI+ and the reference count lock exist before a book is
  // created.
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    createRefCountLock();
    g_strViewerSettingsKey = L"SOFTWARE\\KaviroTests\\PanelsTests\\Settings";
  }
  void TearDown() override {
    // Comes before the shutdown, since GDI+ objects can't be released once GDI+ has stopped.
    ReleaseSharedDrawingResources();
    Gdiplus::GdiplusShutdown(token);
  }

private:
  // Filled by GdiplusStartup and needed again by GdiplusShutdown.
  ULONG_PTR token = 0;
};

// The variable exists only to make the call run during static initialization, before the tests
// start. The environment then covers every test linked into the program, and googletest owns and
// deletes it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PanelsEnvironment);

CString Wide(const std::string& utf8) {
  // The length -1 makes n count the terminating null too, so the buffer has room for it; CString
  // then stops at that null.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return CString(w.c_str());
}

// Nine pages (10..18), the outline 4, entries from 30 given as (entries, parent, children):
// each spec is the entry's own keys; Prev, Next, Parent, First and Last are filled in.
struct Entry {
  std::string keys;
  std::vector<Entry> kids;
  int count = 0;  // written when there are children: positive open, negative closed
};

// Turns nested Entry lists into linked outline objects, numbered from 30 upwards through next.
struct OutlineWriter {
  PdfFixture f;
  int next = 30;
  // Writes a list under parent; answers the first and last object numbers.
  std::pair<int, int> list(const std::vector<Entry>& entries, int parent) {
    std::vector<int> nums;
    // The whole list gets its numbers before any entry is written, so an entry can name its next
    // sibling. For One, Two[Two.a], Closed[C.a,C.b] the top level takes 30, 31 and 32, Two.a takes
    // 33, and the children of Closed take 34 and 35.
    for (size_t i = 0; i < entries.size(); ++i) nums.push_back(next++);
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string links = " /Parent " + std::to_string(parent) + " 0 R";
      if (i > 0) links += " /Prev " + std::to_string(nums[i - 1]) + " 0 R";
      if (i + 1 < entries.size()) links += " /Next " + std::to_string(nums[i + 1]) + " 0 R";
      if (!entries[i].kids.empty()) {
        // The children are written first, because only the returned pair tells the parent its
        // /First and /Last.
        auto [first, last] = list(entries[i].kids, nums[i]);
        links += " /First " + std::to_string(first) + " 0 R /Last " + std::to_string(last) + " 0 R /Count " +
                 std::to_string(entries[i].count);
      }
      f.object(nums[i], "<< " + entries[i].keys + links + " >>");
    }
    // The list must hold at least one entry, as front and back of an empty vector are undefined.
    // The recursion checks this for children; the top list relies on its caller.
    return {nums.front(), nums.back()};
  }
};

std::string outlineDocument(const std::vector<Entry>& top) {
  OutlineWriter w;
  w.f.object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R /Dests << /nine [18 0 R /Fit] >> >>");
  std::string kids;
  for (int i = 0; i < 9; ++i) kids += std::to_string(10 + i) + " 0 R ";
  w.f.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count 9 >>");
  for (int i = 0; i < 9; ++i) w.f.object(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  // Object 4 needs the first and last numbers, so the entries are written before it.
  auto [first, last] = w.list(top, 4);
  w.f.object(4, "<< /Type /Outlines /First " + std::to_string(first) + " 0 R /Last " + std::to_string(last) +
                    " 0 R /Count " + std::to_string(top.size()) + " >>");
  return w.f.finishClassic("/Root 1 0 R");
}

// Pages are objects 10 to 18, so page n is object 9 + n: Page(5) points at 14 0 R.
std::string Page(int n) { return "/Dest [" + std::to_string(9 + n) + " 0 R /Fit]"; }

// A book opened from a temporary file and an outline panel showing it. The folder is declared
// first and so is destroyed last, after the book that reads from it.
struct Panel {
  TestTempDir dir;
  CWnd parent;
  std::unique_ptr<CPDFBook> book;
  COutlineView* view = nullptr;

  explicit Panel(const std::string& pdf) {
    // The tree control's window class has to be registered before a dialog holding such a control
    // is created.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    parent.CreateEx(0, nullptr, L"panel host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr);
    book.reset(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    const std::string path = dir.write("outline.pdf", pdf);
    // ASSERT_* can't be used in a constructor, so a failed open or create is recorded and the
    // setup goes on.
    EXPECT_EQ(book->Open(Wide(path)), 1);
    view = new COutlineView(&parent);
    EXPECT_TRUE(view->Create(IDD_OUTLINE_VIEW_READER, &parent));
    view->SetWindowPos(nullptr, 0, 0, 300, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Fills the tree, which needs the view's window and an open book.
    view->SetBook(book.get());
  }
  ~Panel() {
    // The view goes while its book still exists, and the host window last. Some tests have closed
    // the book already, so Close also runs on a closed one.
    view->DestroyWindow();
    delete view;
    book->Close(false);
    parent.DestroyWindow();
  }
  CTreeCtrl& tree() { return view->GetTree(); }
  // The tree as text: "A,B[C,D]"; placeholders show as "...".
  HTREEITEM First(HTREEITEM parent) { return parent ? tree().GetChildItem(parent) : tree().GetRootItem(); }
  // Lists collapsed children as well, so the text tells which items are loaded, not which are
  // unfolded. It recurses once per level, which is why the ten-thousand-deep test walks its tree
  // in a loop instead.
  std::string Text(HTREEITEM parent = nullptr) {
    std::string out;
    for (HTREEITEM item = First(parent); item; item = tree().GetNextSiblingItem(item)) {
      if (!out.empty()) out += ",";
      CString text = tree().GetItemText(item);
      int n = ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), -1, nullptr, 0, nullptr, nullptr);
      std::string utf8(size_t(n), '\0');
      ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), -1, &utf8[0], n, nullptr, nullptr);
      out += utf8.c_str();
      if (tree().GetChildItem(item)) out += "[" + Text(item) + "]";
    }
    return out;
  }
  // Searches depth first and answers the first match, a parent before its children. Entries still
  // behind a placeholder have no item yet and are not found.
  HTREEITEM Find(const std::string& title, HTREEITEM parent = nullptr) {
    for (HTREEITEM item = First(parent); item; item = tree().GetNextSiblingItem(item)) {
      if (tree().GetItemText(item) == Wide(title)) return item;
      if (HTREEITEM found = Find(title, item)) return found;
    }
    return nullptr;
  }
  // A null item reads as "none", so a search that finds nothing can be compared in the same way as
  // a hit.
  std::string Title(HTREEITEM item) {
    if (!item) return "none";
    CString text = tree().GetItemText(item);
    return std::string(CW2A(text.GetString(), CP_UTF8));
  }
};

}  // namespace

TEST(OutlineView, TheTreeShowsTheOutlineWithPlaceholdersForClosedEntries) {
  // The doubled backslashes leave \r, \t and \n as escapes inside the PDF string, for the engine
  // to decode. A count of 1 writes Two open, and -2 writes Closed closed.
  Panel p(outlineDocument({
      {"/Title (One) " + Page(1)},
      {"/Title (Two\\rlines\\tand\\ntab) " + Page(2), {{"/Title (Two.a) " + Page(2)}}, 1},
      {"/Title (Closed) " + Page(3), {{"/Title (C.a) " + Page(3)}, {"/Title (C.b) " + Page(4)}}, -2},
  }));
  EXPECT_EQ(p.Text(), "One,Two lines and tab[Two.a],Closed[...]");
  HTREEITEM closed = p.Find("Closed");
  p.tree().Expand(closed, TVE_EXPAND);
  EXPECT_EQ(p.Text(), "One,Two lines and tab[Two.a],Closed[C.a,C.b]");
  // The children are loaded by now; asking again, then folding and unfolding, must not add them a
  // second time.
  p.view->ExpandItem(closed);
  p.tree().Expand(closed, TVE_COLLAPSE);
  p.tree().Expand(closed, TVE_EXPAND);
  EXPECT_EQ(p.Text(), "One,Two lines and tab[Two.a],Closed[C.a,C.b]");
  // Code 512 rebuilds: the tree is the outline again, closed as the document has it.
  p.view->SetBook(p.book.get());
  EXPECT_EQ(p.Text(), "One,Two lines and tab[Two.a],Closed[...]");
  // A closed book empties it.
  p.book->Close(false);
  // The book object is still there but has no document, so both the tree and the page search must
  // come back empty.
  p.view->SetBook(p.book.get());
  EXPECT_EQ(p.Text(), "");
  EXPECT_EQ(p.view->FindItemForPage(1, FALSE), nullptr);
}

TEST(OutlineView, TheEntryOfAPage) {
  // Web and Gone lead to no page and can never match. Six starts behind the placeholder of the
  // closed Five.
  Panel p(outlineDocument({
      {"/Title (One) " + Page(1)},
      {"/Title (Web) /A << /S /URI /URI (http://example.org/) >>"},
      {"/Title (Five) " + Page(5), {{"/Title (Six) " + Page(6)}}, -1},
      {"/Title (Nine) /Dest (nine)"},
      {"/Title (Gone) /Dest (nowhere)"},
  }));
  struct Case {
    int page;
    BOOL exact;
    const char* title;
  } cases[] = {{7, TRUE, "none"}, {7, FALSE, "Six"}, {9, TRUE, "Nine"}, {1, TRUE, "One"},
               {5, TRUE, "Five"}, {4, FALSE, "One"}, {2, TRUE, "none"}};
  // Page 7 without exact takes Five, the last top entry not past 7, and then goes down to Six on
  // page 6. The answer is a tree item, so children behind a placeholder have to be loaded on the
  // way.
  for (const Case& c : cases) EXPECT_EQ(p.Title(p.view->FindItemForPage(c.page, c.exact)), c.title) << c.page;
  EXPECT_EQ(GetOutlineItemPage(p.book.get(), nullptr), 0);
  // Synchronising selects the entry and expands it.
  p.view->SyncToPage(5, TRUE);
  EXPECT_EQ(p.Title(p.tree().GetSelectedItem()), "Five");
  EXPECT_TRUE(p.tree().GetItemState(p.Find("Five"), TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST(OutlineView, DragMarksAndADropThatMoves) {
  // P is written open, so that A and B are visible and GetItemRect can give their rectangles.
  Panel p(outlineDocument({
      {"/Title (P) " + Page(1), {{"/Title (A) " + Page(1)}, {"/Title (B) " + Page(2)}}, 2},
      {"/Title (Q) " + Page(3)},
  }));
  ASSERT_EQ(p.Text(), "P[A,B],Q");
  auto placeOn = [&](HTREEITEM source, HTREEITEM target, UINT part) {
    CRect rc;
    p.tree().GetItemRect(target, &rc, TRUE);
    // The rectangle covers the label alone, so the icon is reached 8 pixels to the left of it.
    CPoint at = part == TVHT_ONITEMICON ? CPoint(rc.left - 8, rc.CenterPoint().y) : rc.CenterPoint();
    return p.view->DropPlaceAt(source, at);
  };
  HTREEITEM a = p.Find("A"), b = p.Find("B"), pp = p.Find("P"), q = p.Find("Q");
  // No mark onto the icon of the previous sibling, nor onto the label of the parent of a first child.
  EXPECT_EQ(placeOn(b, a, TVHT_ONITEMICON).target, nullptr);
  // A is already the first child of P, just as B already follows A above, so neither drop would
  // move anything.
  EXPECT_EQ(placeOn(a, pp, TVHT_ONITEMLABEL).target, nullptr);
  // Nor into its own subtree, nor onto itself.
  EXPECT_EQ(placeOn(pp, a, TVHT_ONITEMLABEL).target, nullptr);
  EXPECT_EQ(placeOn(q, q, TVHT_ONITEMLABEL).target, nullptr);
  // Onto Q's label: B becomes Q's child.
  COutlineView::DropPlace onQ = placeOn(b, q, TVHT_ONITEMLABEL);
  ASSERT_EQ(onQ.target, q);
  // A tree control can't move an item, only delete and insert it, so the steps after a drop look
  // their items up again instead of using the handles from before.
  EXPECT_TRUE(p.view->DropAt(b, onQ));
  EXPECT_EQ(p.Text(), "P[A],Q[B]");
  EXPECT_TRUE(p.book->IsModified());
  // Onto A's icon: Q goes after A, under P.
  COutlineView::DropPlace afterA = placeOn(p.Find("Q"), p.Find("A"), TVHT_ONITEMICON);
  ASSERT_NE(afterA.target, nullptr);
  EXPECT_TRUE(p.view->DropAt(p.Find("Q"), afterA));
  // Q takes its child B along.
  EXPECT_EQ(p.Text(), "P[A,Q[B]]");
  // A drag whose book closed moves nothing.
  COutlineView::DropPlace onA = placeOn(p.Find("B"), p.Find("A"), TVHT_ONITEMLABEL);
  // The place was worked out while the book was open and no SetBook follows the close, so DropAt
  // itself has to refuse.
  p.book->Close(false);
  EXPECT_FALSE(p.view->DropAt(p.Find("B"), onA));
}

TEST(OutlineView, LoopsListEachEntryOnceAndDeepOutlinesOpenFully) {
  {
    // B's /Next returns to A.
    PdfFixture f;
    f.object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>");
    f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    f.object(4, "<< /Type /Outlines /First 30 0 R /Last 31 0 R /Count 2 >>");
    // A also names itself as its first and last child, so the outline loops downwards as well as
    // sideways.
    f.object(30, "<< /Title (A) /Parent 4 0 R /Next 31 0 R /First 30 0 R /Last 30 0 R /Count 1 >>");
    f.object(31, "<< /Title (B) /Parent 4 0 R /Prev 30 0 R /Next 30 0 R >>");
    Panel p(f.finishClassic("/Root 1 0 R"));
    EXPECT_EQ(p.Text(), "A,B");
  }
  {
    // E0 > E1 > ... > E9999, every entry open.
    const int depth = 10000;
    PdfFixture f;
    f.object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>");
    f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    f.object(4, "<< /Type /Outlines /First 30 0 R /Last 30 0 R /Count " + std::to_string(depth) + " >>");
    // Entry i is object 30 + i, with its parent at 29 + i and its child at 31 + i. E0 is object 30
    // under the outline, with 9999 open descendants; E9999 is object 10029 and has no child.
    for (int i = 0; i < depth; ++i) {
      std::string parent = i == 0 ? "4" : std::to_string(29 + i);
      std::string kids = i + 1 < depth
                             ? " /First " + std::to_string(31 + i) + " 0 R /Last " + std::to_string(31 + i) +
                                   " 0 R /Count " + std::to_string(depth - 1 - i)
                             : "";
      f.object(30 + i, "<< /Title (E" + std::to_string(i) + ") /Parent " + parent + " 0 R" + kids + " >>");
    }
    std::string pdf = f.finishClassic("/Root 1 0 R");
    Panel p(pdf);
    // Exactly one item per entry: none cut off and no placeholder left over.
    EXPECT_EQ(p.tree().GetCount(), UINT(depth));
    HTREEITEM item = p.tree().GetRootItem();
    // The root counts as level 1 and each step down adds one. The bound on levels ends the walk
    // even if the tree were deeper than expected. An item is checked before the step to its child,
    // so the last entry, which has nothing to unfold, is not checked.
    int levels = 1, collapsed = 0;
    for (HTREEITEM child; levels <= depth && (child = p.tree().GetChildItem(item)); item = child, ++levels)
      collapsed += !(p.tree().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(collapsed, 0);
    // These entries have no destination, so none of them matches a page.
    EXPECT_EQ(p.Title(p.view->FindItemForPage(1, TRUE)), "none");
  }
}

TEST(OutlineView, HangulTitlesGetAFaceThatShowsThem) {
  // "한글" as UTF-16BE.
  Panel p(outlineDocument({{"/Title <FEFFD55CAE00> " + Page(1)}, {"/Title (Latin) " + Page(2)}}));
  // The same two syllables as UTF-8 bytes, since Title answers UTF-8.
  ASSERT_EQ(p.Title(p.tree().GetRootItem()), "\xED\x95\x9C\xEA\xB8\x80");
  // A null answer would mean the control uses the system font, and there would be no face to
  // examine.
  HFONT font = reinterpret_cast<HFONT>(p.tree().SendMessage(WM_GETFONT));
  ASSERT_NE(font, nullptr);
  // The glyph lookup needs only some device context with the font selected, so the screen's will
  // do.
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  WORD glyphs[2] = {};
  ::GetGlyphIndicesW(dc, L"\xD55C\xAE00", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // With GGI_MARK_NONEXISTING_GLYPHS a character that the face lacks comes back as 0xFFFF.
  EXPECT_NE(glyphs[0], 0xFFFF);
  EXPECT_NE(glyphs[1], 0xFFFF);
}

TEST(OutlineView, BadEntriesShowWhatCanBeRead) {
  // Checks that a title of 100,000 characters still gets its item.
  const std::string longTitle(100000, 'x');
  Panel p(outlineDocument({
      {"/Title <FEFFD800D800DC00> " + Page(1)},            // a lone high surrogate, then a pair
      {"/Title <FEFF0041D5> " + Page(2)},                  // an odd trailing byte
      {"/Title (" + longTitle + ") /Dest [99 0 R /Fit]"},  // no such page
      {"/Dest (nowhere)"},                                 // no title, no such name
      {"/Title 42 /A << /S /GoTo /D 7 >>"},                // neither title nor destination usable
  }));
  // An unreadable title or destination must not drop the entry.
  EXPECT_EQ(p.tree().GetCount(), 5u);
  HTREEITEM item = p.tree().GetRootItem();
  // After the byte order mark, 00 41 is "A" and the single D5 is dropped.
  EXPECT_EQ(p.Title(p.tree().GetNextSiblingItem(item)), "A");
  // The answers are ignored here; the searches only have to get through the bad destinations.
  for (int page = 1; page <= 9; ++page) p.view->FindItemForPage(page, FALSE);
  // Compared with the item's own text, because how a lone surrogate is shown is not fixed by this
  // test.
  EXPECT_EQ(p.Title(p.view->FindItemForPage(1, TRUE)), p.Title(item));
  // Object 99 does not exist and the remaining destinations resolve to nothing, so no entry leads
  // to page 9.
  EXPECT_EQ(p.view->FindItemForPage(9, TRUE), nullptr);
}
