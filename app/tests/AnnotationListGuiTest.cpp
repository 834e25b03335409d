// Kaviro.exe's annotation list, driven from outside as a person would: View > Annotation opens
// the panel, which lists the book's annotations by page ("1 Page" then "3 Page" for a book whose
// annotations lie on pages 3, 1 and 3, by creation time within a page) and by type after the
// View menu's Type; a click on an item selects its annotation in the view (its frame drawn
// where mutool's page space puts it); Open Note shows the note window beside the item with the
// note's text; Add Reply writes a reply annotation that Save a Copy keeps (the host reads the
// copy with qpdf and mutool: check-annotation-list-copy.py); Delete Reply takes it away again,
// and Delete takes the note away with its pop-up, which a second copy shows; the Sticky Note tool
// button selects the view's tool. The corpus's annotated book lists every annotation that is not
// a pop-up, a link or a field. Screenshots go to the screenshot folder.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/tests/KaviroOnScreen.h"
#include "tests/support/PdfFixture.h"

using kaviroscreen::Viewer;

namespace {

const UINT kAnnotationPanel = 33157;
const UINT kSortType = 33164, kOpenNote = 33172, kAddReply = 33139, kDeleteReply = 33152, kDeleteNote = 33176;

// Three pages; a three-line sticky note (with its pop-up) and a square on page 3, a circle on page 1, created
// in the order circle (page 1), square, note.
std::string ListBook() {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Annots [21 0 R] >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] >>");
  pdf.object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Annots [10 0 R 11 0 R 20 0 R] >>");
  pdf.object(
      10,
      "<< /Type /Annot /Subtype /Text /Rect [50 400 70 420] /C [1 0.85 0.2] /T (kim) /Subj (Note) "
      "/Contents (first line\\nsecond line\\nthird line) /NM (note-10) /CreationDate (D:20260105100000Z) "
      "/M (D:20260105100000Z) /Popup 11 0 R >>");
  pdf.object(11, "<< /Type /Annot /Subtype /Popup /Rect [80 300 280 400] /Parent 10 0 R /Open false >>");
  pdf.object(20,
             "<< /Type /Annot /Subtype /Square /Rect [100 100 300 250] /C [0 0 1] /T (bob) /NM (sq-20) "
             "/CreationDate (D:20260102100000Z) >>");
  pdf.object(21,
             "<< /Type /Annot /Subtype /Circle /Rect [120 150 280 300] /C [1 0 0] /T (amy) /NM (ci-21) "
             "/CreationDate (D:20260110100000Z) >>");
  return pdf.finishClassic("/Root 1 0 R");
}

// Another process's tree control read through memory of that process.
struct RemoteTree {
  HWND tree;
  HANDLE process = nullptr;
  void* block = nullptr;
  explicit RemoteTree(HWND tree) : tree(tree) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(tree, &pid);
    process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process) block = ::VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteTree() {
    if (block) ::VirtualFreeEx(process, block, 0, MEM_RELEASE);
    if (process) ::CloseHandle(process);
  }
  HTREEITEM Next(HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  std::wstring Text(HTREEITEM item) {
    if (!block) return std::wstring();
    TVITEMW tv = {};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = reinterpret_cast<LPWSTR>(static_cast<char*>(block) + 512);
    tv.cchTextMax = 1000;
    SIZE_T done = 0;
    ::WriteProcessMemory(process, block, &tv, sizeof tv, &done);
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block));
    wchar_t text[1000] = {};
    ::ReadProcessMemory(process, static_cast<char*>(block) + 512, text, sizeof text - 2, &done);
    return text;
  }
  RECT TextRect(HTREEITEM item, BOOL textOnly = TRUE) {
    RECT r = {};
    if (!block) return r;
    *reinterpret_cast<HTREEITEM*>(&r) = item;
    SIZE_T done = 0;
    ::WriteProcessMemory(process, block, &r, sizeof r, &done);
    ::SendMessageW(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(block));
    ::ReadProcessMemory(process, block, &r, sizeof r, &done);
    return r;
  }
  std::vector<HTREEITEM> Roots() {
    std::vector<HTREEITEM> out;
    for (HTREEITEM i = Next(nullptr, TVGN_ROOT); i; i = Next(i, TVGN_NEXT)) out.push_back(i);
    return out;
  }
  std::vector<HTREEITEM> Children(HTREEITEM parent) {
    std::vector<HTREEITEM> out;
    for (HTREEITEM i = Next(parent, TVGN_CHILD); i; i = Next(i, TVGN_NEXT)) out.push_back(i);
    return out;
  }
  std::vector<std::wstring> RootTexts() {
    std::vector<std::wstring> out;
    for (HTREEITEM i : Roots()) out.push_back(Text(i));
    return out;
  }
};

HWND OpenPanel(Viewer& v) {
  kvgui::PostCommand(v.frame, kAnnotationPanel);
  HWND panel = kvgui::WaitForTopWindow(v.program.Id(), L"#32770", L"Annotation", 20000);
  if (!panel) return nullptr;
  // The panel asks for every page's annotations 200 ms after it shows.
  ::Sleep(1500);
  kvgui::WaitUntilSettled(v.program, panel);
  return panel;
}

void ShotOf(HWND window, const wchar_t* name) {
  // Wine's X driver can leave an owned popup under its activated owner: raised for the picture.
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::Sleep(300);
  kvgui::Image image;
  if (kvgui::Capture(window, false, image))
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\annotation-list-" + name + L".png");
}

std::wstring TempBook(const wchar_t* name, const std::string& bytes) {
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + name;
  return kaviroscreen::WriteFile(path, bytes) ? path : std::wstring();
}

// The folder the host shares with the test (the build gives it), else the temporary folder.
std::wstring SharedFolder() {
  std::string folder;
#ifdef KAVIRO_ANNOTATION_LIST_SESSION
  folder = KAVIRO_ANNOTATION_LIST_SESSION;
#endif
  if (folder.empty()) {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    return temp;
  }
  for (char& c : folder)
    if (c == '/') c = '\\';
  return std::wstring(folder.begin(), folder.end()) + L"\\";
}

}  // namespace

TEST(AnnotationListGui, ListsByPageAndTypeSelectsOpensNotesAndWritesReplies) {
  const std::wstring file = TempBook(L"annotation-list.pdf", ListBook());
  ASSERT_FALSE(file.empty());
  Viewer v(file, L"annotation-list-view");
  ASSERT_TRUE(v.frame && v.view);
  HWND panel = OpenPanel(v);
  ASSERT_NE(panel, nullptr) << "no annotation list";
  RemoteTree tree(::GetDlgItem(panel, 1155));
  ASSERT_TRUE(tree.tree && tree.block);
  ShotOf(panel, L"page-mode");
  EXPECT_EQ(tree.RootTexts(), (std::vector<std::wstring>{L"1 Page", L"3 Page"}));
  const std::vector<HTREEITEM> roots = tree.Roots();
  ASSERT_EQ(roots.size(), 2u);
  ASSERT_EQ(tree.Children(roots[0]).size(), 1u);
  const std::vector<HTREEITEM> third = tree.Children(roots[1]);
  ASSERT_EQ(third.size(), 2u);
  // By creation time within the page: the square (2 January), then the note (5 January).
  EXPECT_EQ(tree.Text(third[0]), L"[bob][2026-01-02 10:00]");
  EXPECT_EQ(tree.Text(third[1]).find(L"[kim][2026-01-05 10:00]\r\nfirst line\r\nsecond line\r\nthird line"),
            0u)
      << tree.Text(third[1]);
  // A three-line note: an item four lines high.
  const RECT square = tree.TextRect(third[0]);
  const RECT squareRow = tree.TextRect(third[0], FALSE), noteRow = tree.TextRect(third[1], FALSE);
  // (Wine's tree adds a few pixels to a row of several lines.)
  EXPECT_NEAR(noteRow.bottom - noteRow.top, 4 * (squareRow.bottom - squareRow.top), 4);

  // A click on the square's label selects it in the view: its frame appears around it.
  const kvgui::Image before = v.Shot(L"before-click");
  kvgui::Click(tree.tree, POINT{(square.left + square.right) / 2, (square.top + square.bottom) / 2});
  ::Sleep(800);
  const kvgui::Image after = v.Shot(L"square-selected");
  int changed = 0;
  for (int y = 0; y < std::min(before.height, after.height); ++y)
    for (int x = 0; x < std::min(before.width, after.width); ++x)
      changed += before.At(x, y) != after.At(x, y);
  EXPECT_GT(changed, 40) << "no selection drawn in the view";
  // The frame lies around the square's rectangle as mutool's page space gives it ([100 100 300
  // 250] on a 400 x 500 page): what a click on the bare page takes away, against the page on the
  // screen.
  const uint32_t background = after.At(2, after.height / 2);
  RECT page = {after.width, after.height, -1, -1}, frame = {after.width, after.height, -1, -1};
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x)
      if (after.At(x, y) != background) {
        page.left = std::min<LONG>(page.left, x), page.top = std::min<LONG>(page.top, y);
        page.right = std::max<LONG>(page.right, x), page.bottom = std::max<LONG>(page.bottom, y);
      }
  kvgui::Click(v.view, POINT{page.left + 8, page.bottom - 8});
  ::Sleep(500);
  const kvgui::Image plain = v.Shot(L"square-deselected");
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) {
      if (y < after.height && x < after.width && after.At(x, y) != plain.At(x, y)) {
        frame.left = std::min<LONG>(frame.left, x), frame.top = std::min<LONG>(frame.top, y);
        frame.right = std::max<LONG>(frame.right, x), frame.bottom = std::max<LONG>(frame.bottom, y);
      }
    }
  ASSERT_GT(page.right, page.left);
  const double sx = (page.right - page.left + 1) / 400.0, sy = (page.bottom - page.top + 1) / 500.0;
  const RECT expected = {LONG(page.left + 100 * sx), LONG(page.top + (500 - 250) * sy),
                         LONG(page.left + 300 * sx), LONG(page.top + (500 - 100) * sy)};
  const int slack = 8;
  EXPECT_NEAR(frame.left, expected.left, slack);
  EXPECT_NEAR(frame.top, expected.top, slack);
  EXPECT_NEAR(frame.right, expected.right, slack);
  EXPECT_NEAR(frame.bottom, expected.bottom, slack);

  // Open Note: the note window beside the item, with the note's text.
  ::SendMessageW(tree.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(third[1]));
  ::PostMessageW(panel, WM_COMMAND, kOpenNote, 0);
  // The note window: the program's visible window with the note's edit (1137).
  std::pair<DWORD, HWND> found(v.program.Id(), nullptr);
  kvgui::WaitFor(
      [&] {
        ::EnumWindows(
            [](HWND w, LPARAM data) {
              DWORD pid = 0;
              ::GetWindowThreadProcessId(w, &pid);
              auto* out = reinterpret_cast<std::pair<DWORD, HWND>*>(data);
              if (pid == out->first && ::IsWindowVisible(w) && ::GetDlgItem(w, 1137)) out->second = w;
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found.second != nullptr;
      },
      10000);
  HWND noteWindow = found.second;
  ASSERT_NE(noteWindow, nullptr) << "no note window";
  wchar_t noteText[256] = {};
  ::SendMessageW(::GetDlgItem(noteWindow, 1137), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(noteText));
  EXPECT_STREQ(noteText, L"first line\r\nsecond line\r\nthird line");
  ::Sleep(500);
  ShotOf(panel, L"note-open-panel");
  ShotOf(noteWindow, L"note-open");

  // Add Reply under the note; Save a Copy keeps it for the host.
  ::SendMessageW(tree.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(third[1]));
  ::PostMessageW(panel, WM_COMMAND, kAddReply, 0);
  ASSERT_TRUE(kvgui::WaitFor([&] { return !tree.Children(third[1]).empty(); }, 10000)) << "no reply item";
  ::Sleep(800);
  ShotOf(panel, L"reply-added");
  const std::wstring copy = SharedFolder() + L"reply-copy.pdf";
  ::DeleteFileW(copy.c_str());
  // The note window closed, Save a Copy through its dialog (the panel is a dialog too).
  ::PostMessageW(panel, WM_COMMAND, 33138, 0);
  ::Sleep(500);
  kvgui::PostCommand(v.frame, kaviroscreen::kSaveCopy);
  HWND dialog = apptest::waitForDialog(v.program.Id(), panel);
  ASSERT_NE(dialog, nullptr) << "no save dialog";
  HWND name = apptest::firstVisibleEdit(dialog);
  ASSERT_NE(name, nullptr);
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(
      kvgui::WaitFor([&] { return ::GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000))
      << "no copy saved";
  ::Sleep(1000);
  std::string saved;
  {
    FILE* f = _wfopen(copy.c_str(), L"rb");
    ASSERT_TRUE(f);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) saved.append(buffer, n);
    fclose(f);
  }
  EXPECT_NE(saved.find("/IRT 10 0 R"), std::string::npos) << "the reply does not refer to the note";

  // Delete Reply takes the item away.
  const HTREEITEM reply = tree.Children(third[1])[0];
  ::SendMessageW(tree.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(reply));
  ::PostMessageW(panel, WM_COMMAND, kDeleteReply, 0);
  EXPECT_TRUE(kvgui::WaitFor([&] { return tree.Children(third[1]).empty(); }, 10000)) << "the reply stayed";

  // Delete from the note's menu: the view deletes the note with its pop-up, and the list drops it;
  // a copy saved after it holds neither (the host checks it).
  ::SendMessageW(tree.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(third[1]));
  ::PostMessageW(panel, WM_COMMAND, kDeleteNote, 0);
  EXPECT_TRUE(kvgui::WaitFor([&] { return tree.Children(tree.Roots().back()).size() == 1; }, 10000))
      << "the note is still listed";
  ShotOf(panel, L"note-deleted");
  v.Shot(L"note-deleted");
  const std::wstring deleted = SharedFolder() + L"deleted-copy.pdf";
  ::DeleteFileW(deleted.c_str());
  kvgui::PostCommand(v.frame, kaviroscreen::kSaveCopy);
  dialog = apptest::waitForDialog(v.program.Id(), panel);
  ASSERT_NE(dialog, nullptr) << "no save dialog";
  name = apptest::firstVisibleEdit(dialog);
  ASSERT_NE(name, nullptr);
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(deleted.c_str()));
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(
      kvgui::WaitFor([&] { return ::GetFileAttributesW(deleted.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000))
      << "no copy saved after the deletion";
  ::Sleep(1000);

  // Type mode: the type order puts the square before the circle.
  ::PostMessageW(panel, WM_COMMAND, kSortType, 0);
  ::Sleep(800);
  EXPECT_EQ(tree.RootTexts(), (std::vector<std::wstring>{L"Rectangle", L"Ellipse"}));
  ShotOf(panel, L"type-mode");

  // The tool strip: a click on "Sticky Note" makes it the view's tool, and the view's code 12
  // presses that button alone (its pressed face, the others' normal one).
  ::PostMessageW(panel, WM_COMMAND, 1093, 0);
  ::Sleep(500);
  HWND sticky = ::GetDlgItem(panel, 32942), highlight = ::GetDlgItem(panel, 32936);
  ASSERT_TRUE(sticky && highlight && ::IsWindowVisible(sticky));
  kvgui::Click(sticky, POINT{15, 15});
  ::Sleep(800);
  ShotOf(panel, L"sticky-tool");
  auto face = [](HWND button) {
    kvgui::Image image;
    return kvgui::Capture(button, true, image) ? image.At(3, 3) : 0u;
  };
  ::SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::Sleep(300);
  const uint32_t pressed = face(sticky), normal = face(highlight);
  EXPECT_NE(pressed, normal) << "the Sticky Note button is not pressed";
  // Another tool from the frame's Tools menu moves the press.
  kvgui::PostCommand(v.frame, 32936);
  ::Sleep(800);
  ::SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::Sleep(300);
  EXPECT_EQ(face(highlight), pressed) << "the Text Highlight button is not pressed";
  EXPECT_EQ(face(sticky), normal) << "the Sticky Note button stayed pressed";
  ShotOf(panel, L"highlight-tool");
}

// The corpus's annotated book: every annotation that is not a pop-up or a link is listed, as many
// as the host counts with mutool.
TEST(AnnotationListGui, TheCorpusBookListsItsAnnotations) {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  std::string folder = corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev";
  std::string path = "Z:" + folder + "/ghostscript--annots.pdf";
  for (char& c : path)
    if (c == '/') c = '\\';
  const std::wstring file(path.begin(), path.end());
  if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no corpus book";
  Viewer v(file, L"annotation-list-corpus");
  ASSERT_TRUE(v.frame && v.view);
  HWND panel = OpenPanel(v);
  ASSERT_NE(panel, nullptr);
  RemoteTree tree(::GetDlgItem(panel, 1155));
  ::Sleep(2000);
  int items = 0;
  std::vector<std::wstring> labels;
  for (HTREEITEM root : tree.Roots()) {
    labels.push_back(tree.Text(root));
    items += int(tree.Children(root).size());
  }
  ShotOf(panel, L"corpus");
  // The host's count (check-annotation-list-copy.py --make), when it made one.
  if (FILE* f = _wfopen((SharedFolder() + L"corpus-count.txt").c_str(), L"r")) {
    int expected = -1;
    if (fscanf(f, "%d", &expected) == 1 && expected > 0) EXPECT_EQ(items, expected);
    fclose(f);
  }
  EXPECT_GT(items, 0);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels[0], L"1 Page");
  std::printf("listed %d annotations in %d groups\n", items, int(labels.size()));
}
