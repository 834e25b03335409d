// The attachments panel under Wine over a hand-made book: the rows of the document's
// attachments and of a page's file-attachment annotation, the warning asked once per item, what
// Open starts, the save's filter and byte-identical copy, hostile names kept inside the folder,
// damaged streams, and the files deleted with the panel.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/BookManagers.h"
#include "engine/document/annots/PdfAnnot.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "panels/AttachmentRules.h"
#include "panels/CEmbeddedFileViewEx.h"
#include "panels/PanelsResource.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "tests/support/WinFiles.h"

namespace attachment_view_test {

struct EditorFactory : BookManagerFactory {
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
};

CString Wide(const std::string& utf8) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return CString(w.c_str());
}

std::string Bytes(size_t n, char seed) {
  std::string out(n, '\0');
  for (size_t i = 0; i < n; ++i) out[i] = char(seed + i * 7 + (i >> 9));
  return out;
}

struct Attachment {
  std::string name;    // PDF string body, inside ( )
  std::string data;    // null: an entry without a stream
  std::string params;  // the Params entries
  bool stream = true;
  std::string filter;  // dictionary entries of the stream, such as a broken filter
};

// Two pages; the name tree holds the attachments; page 2 carries a visible file-attachment
// annotation (object 50) and a hidden one (object 52).
std::string BookPdf(const std::vector<Attachment>& files) {
  PdfFixture pdf;
  std::string names;
  int next = 100;
  for (const Attachment& a : files) {
    const int fileNum = next++, specNum = next++;
    if (a.stream)
      pdf.stream(fileNum, "/Type /EmbeddedFile " + a.filter + " /Params << " + a.params + " >>", a.data);
    pdf.object(specNum, "<< /Type /Filespec /F (" + a.name + ") " +
                            (a.stream ? "/EF << /F " + std::to_string(fileNum) + " 0 R >>" : std::string()) +
                            " >>");
    names += "(" + a.name + ") " + std::to_string(specNum) + " 0 R ";
  }
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [" + names + "] >> >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Annots [50 0 R 52 0 R] >>");
  pdf.stream(49, "/Type /EmbeddedFile /Params << /Size 11 /ModDate (D:20261217143005+01'00') >>",
             "annotated\r\n");
  pdf.object(50, "<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /FS 51 0 R >>");
  pdf.object(51, "<< /Type /Filespec /F (remark.txt) /EF << /F 49 0 R >> >>");
  pdf.object(52, "<< /Type /Annot /Subtype /FileAttachment /F 2 /Rect [40 10 60 30] /FS 51 0 R >>");
  return pdf.finishClassic("/Root 1 0 R");
}

// Answers this thread's message boxes with Yes or No and keeps their texts and captions.
struct BoxAnswer {
  static int answer;
  static std::vector<std::wstring> seen;
  static HWND last;
  static BOOL CALLBACK Find(HWND window, LPARAM) {
    wchar_t cls[32] = {};
    ::GetClassNameW(window, cls, 32);
    if (wcscmp(cls, L"#32770") || window == last || !::IsWindowVisible(window)) return TRUE;
    last = window;
    wchar_t text[1024] = {}, caption[128] = {};
    ::GetDlgItemTextW(window, 0xFFFF, text, 1024);
    ::GetWindowTextW(window, caption, 128);
    seen.push_back(std::wstring(caption) + L"|" + text);
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), LPARAM(::GetDlgItem(window, answer)));
    return FALSE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), Find, 0);
  }
  explicit BoxAnswer(int a) {
    answer = a;
    seen.clear();
    last = nullptr;
    timer = ::SetTimer(nullptr, 0, 50, Tick);
  }
  ~BoxAnswer() { ::KillTimer(nullptr, timer); }
  UINT_PTR timer;
};
int BoxAnswer::answer = IDNO;
std::vector<std::wstring> BoxAnswer::seen;
HWND BoxAnswer::last = nullptr;

// The window that shows the book: it records the annotation codes it is sent.
class ViewHost : public CWnd {
public:
  std::vector<LPARAM> annotNotes;

protected:
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value) {
    if (code == kBookAnnotsChanged) annotNotes.push_back(value);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ViewHost, CWnd)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
END_MESSAGE_MAP()

struct Panel {
  TestTempDir dir;
  EditorFactory factory;
  BookManagerFactory* oldFactory = GetBookManagerFactory();
  ViewHost host;
  std::unique_ptr<CPDFBook> book;
  CEmbeddedFileViewEx* view = nullptr;
  std::vector<std::pair<std::wstring, std::wstring>> opened;
  std::function<bool(LPCWSTR, LPCWSTR)> oldOpen = CEmbeddedFileViewEx::s_shellOpen;
  std::function<bool(CWnd*, LPCWSTR, LPCWSTR, LPCWSTR, CString*)> oldChoose =
      CEmbeddedFileViewEx::s_chooseSaveName;

  explicit Panel(const std::string& pdf) {
    SetBookManagerFactory(&factory);
    host.CreateEx(0, nullptr, L"book host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr);
    book.reset(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    EXPECT_EQ(book->Open(Wide(dir.write("book.pdf", pdf))), 1);
    book->GetBookView()->host = host.m_hWnd;
    CEmbeddedFileViewEx::s_shellOpen = [this](LPCWSTR file, LPCWSTR parameters) {
      opened.emplace_back(file, parameters ? parameters : L"");
      return true;
    };
    view = new CEmbeddedFileViewEx(&host);
    EXPECT_TRUE(view->Create(IDD_ATTACHMENT_VIEW_READER, &host));
    view->SetBook(book.get());
    view->Reload();
  }
  ~Panel() {
    if (view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
    book->Close(false);
    book.reset();
    host.DestroyWindow();
    CEmbeddedFileViewEx::s_shellOpen = oldOpen;
    CEmbeddedFileViewEx::s_chooseSaveName = oldChoose;
    SetBookManagerFactory(oldFactory);
  }
  int Row(const wchar_t* name) {
    for (int row = 0; row < view->GetList().GetItemCount(); ++row)
      if (view->GetList().GetItemText(row, 0) == name) return row;
    return -1;
  }
  EmbeddedFileItem* Item(const wchar_t* name) {
    const int row = Row(name);
    return row < 0 ? nullptr : reinterpret_cast<EmbeddedFileItem*>(view->GetList().GetItemData(row));
  }
  void Select(const wchar_t* name) {
    view->GetList().SetItemState(Row(name), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
};

const std::string kNotes = Bytes(1023, 'a'), kTable = Bytes(1024, 'b'), kLesson = Bytes(1048576, 'c');

std::vector<Attachment> Lesson() {
  return {{"notes.txt", kNotes, "/Size 1023 /ModDate (D:20260301090807Z)"},
          {"table.xlsx", kTable, "/Size 1024 /ModDate (not a date)"},
          {"lesson.PDF", kLesson, "/Size 1048576"},
          {"nostream.txt", "", "", false}};
}

TEST(EmbeddedFileView, ListsTheAttachmentsAndTheVisibleAnnotationFile) {
  Panel p(BookPdf(Lesson()));
  CListCtrl& list = p.view->GetList();
  ASSERT_EQ(list.GetItemCount(), 4);  // no stream, hidden annotation: not listed
  struct Row {
    const wchar_t *name, *page, *date, *size;
  } rows[] = {
      {L"notes.txt", L"", L"2026/03/01 AM 09:08:07", L"1023 Byte"},
      {L"table.xlsx", L"", L"not a date", L"1.0 KB"},
      {L"lesson.PDF", L"", L"", L"1.00 MB"},
      {L"remark.txt", L"2 Page", L"2026/12/17 PM 02:30:05", L"11 Byte"},
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.GetItemText(i, 0), rows[i].name);
    EXPECT_EQ(list.GetItemText(i, 1), rows[i].page);
    EXPECT_EQ(list.GetItemText(i, 2), rows[i].date);
    EXPECT_EQ(list.GetItemText(i, 3), rows[i].size);
  }
  EXPECT_EQ(p.Item(L"remark.txt")->m_sourceNumber, 50);
  EXPECT_TRUE(p.view->GetDlgItem(IDC_ATTACHMENT_OPEN)->IsWindowEnabled());

  // The columns share the width 40, 15, 30, 15.
  p.view->SetWindowPos(nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER);
  CRect client;
  p.view->GetClientRect(&client);
  const int shares[4] = {40, 15, 30, 15};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.GetColumnWidth(i), client.Width() * shares[i] / 100);

  // A click on the annotation's row names it to the view; codes 50 with 0x10000000 and
  // 0x20000000 reload (a fresh list, the selection gone).
  p.Select(L"remark.txt");
  NMHDR click = {list.m_hWnd, UINT_PTR(IDC_ATTACHMENT_LIST), UINT(NM_CLICK)};
  p.view->SendMessage(WM_NOTIFY, IDC_ATTACHMENT_LIST, LPARAM(&click));
  ASSERT_EQ(p.host.annotNotes.size(), 1u);
  EXPECT_EQ(DWORD(p.host.annotNotes[0]) & 0xFF000000u, 0x60000000u);
  EmbeddedFileItem* before = p.Item(L"notes.txt");
  before->m_confirmed = 1;
  for (LPARAM flags : {LPARAM(0x10000000), LPARAM(0x20000000)}) {
    EXPECT_EQ(p.view->SendMessage(kBookNotifyMessage, kBookAnnotChosen, flags), 0);
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(p.Item(L"notes.txt")->m_confirmed, 0);  // a reload forgets confirmations
  }
  EXPECT_EQ(p.view->SendMessage(kBookNotifyMessage, 7, 0), 1);

  // An annotation the viewer's author filter hides is not listed either.
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(p.book->annotEditor);
  ASSERT_GE(editor->LockPage(2), 0);
  PdfAnnot* annot = editor->GetAnnot(editor->FindAnnotByRef(50));
  ASSERT_NE(annot, nullptr);
  annot->flags |= annotFlagFilteredOut;
  editor->UnlockPage();
  p.view->Reload();
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(p.Row(L"remark.txt"), -1);
}

TEST(EmbeddedFileView, OpenAsksOnceAndStartsTheFileOrANewViewer) {
  // The per-user folder is made again when it is missing (emptied folders only are removed).
  const CString made = GetEmbeddedFilesFolder();
  ASSERT_FALSE(made.IsEmpty());
  if (::RemoveDirectoryW(made)) ::RemoveDirectoryW(made.Left(made.ReverseFind(L'\\')));
  EXPECT_EQ(GetEmbeddedFilesFolder(), made);
  EXPECT_NE(::GetFileAttributesW(made) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  Panel p(BookPdf(Lesson()));
  EmbeddedFileItem* notes = p.Item(L"notes.txt");
  {
    BoxAnswer no(IDNO);
    EXPECT_TRUE(p.view->OpenAttachment(notes));
    EXPECT_TRUE(p.opened.empty());
    ASSERT_EQ(BoxAnswer::seen.size(), 1u);
    EXPECT_EQ(BoxAnswer::seen[0].substr(0, 30), L"Open File|Attachment 'notes.tx");
  }
  {
    BoxAnswer yes(IDYES);
    EXPECT_TRUE(p.view->OpenAttachment(notes));  // asked again
    EXPECT_EQ(BoxAnswer::seen.size(), 1u);
  }
  ASSERT_EQ(p.opened.size(), 1u);
  EXPECT_EQ(p.opened[0].first, static_cast<LPCWSTR>(notes->m_savedPath));
  EXPECT_EQ(wintest::ReadWhole(notes->m_savedPath), kNotes);
  const CString folder = GetEmbeddedFilesFolder();
  EXPECT_EQ(notes->m_savedPath.Left(folder.GetLength() + 1), folder + L"\\");
  {
    BoxAnswer yes(IDYES);
    EXPECT_TRUE(p.view->OpenAttachment(notes));
    EXPECT_TRUE(BoxAnswer::seen.empty());  // not asked a second time
  }
  ASSERT_EQ(p.opened.size(), 2u);

  // A PDF opens in this program with its path quoted; code 50 with 0x90000000 opens the
  // annotation's file.
  {
    BoxAnswer yes(IDYES);
    EXPECT_TRUE(p.view->OpenAttachment(p.Item(L"lesson.PDF")));
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_EQ(p.opened.size(), 3u);
    EXPECT_EQ(p.opened[2].first, self);
    EXPECT_EQ(p.opened[2].second, L"\"" + std::wstring(p.Item(L"lesson.PDF")->m_savedPath) + L"\"");
    EXPECT_EQ(wintest::ReadWhole(p.Item(L"lesson.PDF")->m_savedPath), kLesson);
    p.view->SendMessage(kBookNotifyMessage, kBookAnnotChosen, LPARAM(0x90000000 + 50));
    ASSERT_EQ(p.opened.size(), 4u);
    EXPECT_EQ(wintest::ReadWhole(p.opened[3].first.c_str()), "annotated\r\n");
  }
}

TEST(EmbeddedFileView, SaveOffersTheFilterAndCopiesTheBytes) {
  Panel p(BookPdf(Lesson()));
  std::wstring filter, extension;
  CString target = Wide(p.dir.path("chosen.xlsx"));
  bool cancel = true;
  CEmbeddedFileViewEx::s_chooseSaveName = [&](CWnd*, LPCWSTR, LPCWSTR f, LPCWSTR e, CString* chosen) {
    filter = f;
    extension = e;
    if (cancel) return false;
    *chosen = target;
    return true;
  };
  EXPECT_TRUE(p.view->SaveAttachment(p.Item(L"table.xlsx")));
  EXPECT_EQ(filter, L"XLSX File(*.xlsx)|*.xlsx||");
  EXPECT_EQ(extension, L"xlsx");
  EXPECT_EQ(::GetFileAttributesW(target), INVALID_FILE_ATTRIBUTES);  // cancelled: nothing copied
  cancel = false;
  EXPECT_TRUE(p.view->SaveAttachment(p.Item(L"table.xlsx")));
  EXPECT_EQ(wintest::ReadWhole(target), kTable);
}

TEST(EmbeddedFileView, HostileNamesStayInsideTheFolderAndGoWithThePanel) {
  std::vector<Attachment> files = {
      {"..\\\\..\\\\evil.txt", "1", ""},
      {"C:\\\\Windows\\\\win.ini", "2", ""},
      {"\\\\\\\\server\\\\share\\\\x", "3", ""},
      {"a/../../b", "4", ""},
      {"CON", "5", ""},
      {"nul.txt", "6", ""},
      {"x:y", "7", ""},
      {"name. ", "8", ""},
      {std::string(300, 'L') + ".txt", "9", ""},
      {"a.txt", "10", ""},
      {"a.txt", "11", ""},
      // A stream whose filter fails and a Size of -1: listed with what it decodes to.
      {"broken.txt", "not flate data at all", "/Size -1", true, "/Filter /FlateDecode"},
  };
  Panel p(BookPdf(files));
  ASSERT_EQ(p.view->GetList().GetItemCount(), 13);
  std::wstring folder = std::wstring(Wide(p.dir.path("out")));
  std::wstring parent = std::wstring(Wide(p.dir.path("")));
  std::replace(folder.begin(), folder.end(), L'/', L'\\');
  std::replace(parent.begin(), parent.end(), L'/', L'\\');
  ::CreateDirectoryW(folder.c_str(), nullptr);
  // A file that was there before keeps its bytes.
  HANDLE existing =
      ::CreateFileW((folder + L"\\a.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(existing, "mine", 4, &written, nullptr);
  ::CloseHandle(existing);
  const std::set<std::wstring> parentBefore = wintest::FilesIn(parent);

  std::vector<CString> paths;
  p.book->LockDocument();
  for (EmbeddedFileItem* item : p.view->Items())
    if (!item->m_fromAnnot) paths.push_back(item->SaveToFolder(folder.c_str()));
  p.book->UnlockDocument();
  std::set<std::wstring> got = wintest::FilesIn(folder);
  EXPECT_EQ(got.size(), 13u);  // the earlier a.txt and twelve new ones
  for (const wchar_t* name : {L"evil.txt", L"win.ini", L"x", L"b", L"_CON", L"_nul.txt", L"y", L"name",
                              L"a (2).txt", L"a (3).txt", L"broken.txt"})
    EXPECT_EQ(got.count(name), 1u) << name;
  const std::wstring longName = std::wstring(kv::panels::kMaxAttachmentName - 5, L'L') + L".txt";
  EXPECT_EQ(got.count(longName), 1u);
  EXPECT_EQ(wintest::ReadWhole((folder + L"\\a.txt").c_str()), "mine");
  EXPECT_EQ(wintest::ReadWhole(paths[9]), "10");
  EXPECT_EQ(wintest::ReadWhole(paths[10]), "11");
  EXPECT_EQ(wintest::FilesIn(parent), parentBefore);  // nothing beside the folder
  EXPECT_EQ(p.view->GetList().GetItemText(p.Row(L"broken.txt"), 3), L"0 Byte");

  // A folder that is missing takes nothing and makes nothing.
  EmbeddedFileItem* eleven = p.view->Items()[10];
  p.book->LockDocument();
  EXPECT_TRUE(eleven->SaveToFolder((folder + L"\\missing").c_str()).IsEmpty());
  p.book->UnlockDocument();
  EXPECT_EQ(eleven->m_saved, 0);
  EXPECT_EQ(::GetFileAttributesW((folder + L"\\missing").c_str()), INVALID_FILE_ATTRIBUTES);
  // An item whose file cannot be written leaves Open and Save doing nothing.
  eleven->SetStream(nullptr);
  {
    BoxAnswer yes(IDYES);
    EXPECT_FALSE(p.view->OpenAttachment(eleven));
    ::Sleep(200);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    EXPECT_TRUE(BoxAnswer::seen.empty());
  }
  bool asked = false;
  CEmbeddedFileViewEx::s_chooseSaveName = [&](CWnd*, LPCWSTR, LPCWSTR, LPCWSTR, CString*) {
    return asked = true;
  };
  EXPECT_FALSE(p.view->SaveAttachment(eleven));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(p.opened.empty());
  got.erase(L"a (3).txt");  // the file it wrote went with its new attempt
  EXPECT_EQ(wintest::FilesIn(folder), got);

  // Destroying the panel deletes the files its items wrote and nothing else.
  p.view->DestroyWindow();
  EXPECT_EQ(wintest::FilesIn(folder), std::set<std::wstring>{L"a.txt"});
  EXPECT_EQ(wintest::FilesIn(parent), parentBefore);
}

}  // namespace attachment_view_test
