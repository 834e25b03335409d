/*
 * Keeps a book's reading positions by grade and class in the Progress section of an ini file and
 * shows them in a checkable, self-drawn list. The "keys" value names the records, each key holds a
 * page, its label and a date, and "latest" preselects the two boxes the next time. SaveRecord and
 * DeleteRecord change the file, and LoadRecords rebuilds the list from it, so the file and not the
 * control is the source. Mode 1 ends the dialog on save or cancel; otherwise it stays open on save
 * and hides on cancel, and a row click turns the book in mode 0 alone.
 */
#include "reader/CSaveProgressDlg.h"

#include <commctrl.h>

#include <ctime>

#include "book/CPDFBook.h"
#include "layers/GoToPageByText.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDataExchange.h"
#include "reader/CFullScreenWnd.h"
#include "reader/rules/PopupRules.h"
#include "reader/rules/ProgressRules.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "reader/skin/SkinFiles.h"
#include "services/files/FileUtils.h"
#include "services/xml/CXMLDoc.h"
#include "shell/AppFolders.h"

namespace {

const wchar_t kProgressSection[] = L"Progress";

std::wstring ProgressWide(const CString& s) {
  return std::wstring(static_cast<LPCWSTR>(s), size_t(s.GetLength()));
}
CString ProgressStr(const std::wstring& s) { return CString(s.c_str(), int(s.size())); }

CString ProgressText(UINT id, LPCWSTR fallback) {
  CString text;
  if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
  return text;
}

void ProgressFont(CFont& font, int height) {
  font.CreateFont(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, L"KoPubDotum Bold");
}

}  // namespace

// --- the record list

BEGIN_MESSAGE_MAP(CProgressListCtrl, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_SETFONT, OnSetFont)
END_MESSAGE_MAP()

void CProgressListCtrl::LoadCheckImages() {
  const CString path = GetResourcesFolder() + L"btn_selectbox.bmp";
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return;
  // The strip holds two 28-pixel pictures, unchecked then checked, with pure green as the
  // transparent colour. Once attached, the CBitmap deletes the handle when it goes out of scope;
  // without an image list it is deleted by hand.
  if (m_checkImages.Create(28, 28, ILC_COLOR24 | ILC_MASK, 2, 0)) {
    CBitmap strip;
    strip.Attach(bitmap);
    m_checkImages.Add(&strip, RGB(0, 255, 0));
  } else {
    ::DeleteObject(bitmap);
  }
}

void CProgressListCtrl::UpdateLastColumnWidth(int itemCount) {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  // A negative count means the rows in the list now; LoadRecords passes its count instead, because
  // it sets the width while the list is still empty.
  if (itemCount < 0) itemCount = GetItemCount();
  SetColumnWidth(3, kv::reader::ProgressLastColumnWidth(client.right, client.bottom, itemCount,
                                                        ::GetSystemMetrics(SM_CXVSCROLL)));
}

void CProgressListCtrl::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (mis) mis->itemHeight = kv::reader::kProgressRowHeight;
}

LRESULT CProgressListCtrl::OnSetFont(WPARAM, LPARAM) {
  const LRESULT result = Default();
  // The list measures its rows again when its size "changes".
  RECT r;
  // Only the size is taken; with SWP_NOMOVE the zero position is ignored. The unchanged size is
  // enough to make the list ask MeasureItem for its row height again.
  GetWindowRect(&r);
  WINDOWPOS pos = {m_hWnd,
                   nullptr,
                   0,
                   0,
                   r.right - r.left,
                   r.bottom - r.top,
                   SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOOWNERZORDER | SWP_NOZORDER};
  SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return result;
}

void CProgressListCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  HDC dc = dis->hDC;
  const int row = int(dis->itemID);
  RECT rect = dis->rcItem;
  const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  HBRUSH fill = ::CreateSolidBrush(selected ? RGB(160, 220, 255) : ::GetSysColor(COLOR_WINDOW));
  ::FillRect(dc, &rect, fill);
  ::DeleteObject(fill);
  if (::GetFocus() == m_hWnd && (GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED)) {
    RECT focus = rect;
    ::InflateRect(&focus, -1, -1);
    ::DrawFocusRect(dc, &focus);
  }
  // The fill and focus frame come first, so a row outside the list still gets its background but
  // no text.
  if (row < 0 || row >= GetItemCount()) return;
  const COLORREF oldText = ::SetTextColor(dc, RGB(94, 94, 94));
  const COLORREF oldBack = ::GetBkColor(dc);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const int x0 = -::GetScrollPos(m_hWnd, SB_HORZ);
  int left = rect.left + x0;
  for (int column = 0; column < 4; ++column) {
    const int width = GetColumnWidth(column);
    RECT cell = {left, rect.top, left + width, rect.bottom};
    if (column == 0) {
      const int check = GetCheck(row) ? 1 : 0;
      if (m_checkImages.GetSafeHandle())
        ::ImageList_Draw(m_checkImages.GetSafeHandle(), check, dc, cell.left + 8,
                         rect.top + (rect.bottom - rect.top - 28) / 2, ILD_TRANSPARENT);
    } else {
      // Drawn columns run one ahead of the stored texts, since column 0 is the check box: the key
      // in text 0 becomes the caption in column 1, the page label in text 1 goes to column 2 and
      // the date in text 2 to column 3.
      CString text;
      if (column == 1) text = ProgressStr(kv::reader::ProgressKeyCaption(ProgressWide(GetItemText(row, 0))));
      if (column == 2) text = GetItemText(row, 1) + L"쪽";
      if (column == 3) text = GetItemText(row, 2);
      UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
      // Label and date are data, so an ampersand in them is drawn and not taken as an underline
      // mark.
      if (column >= 2) format |= DT_NOPREFIX;
      ::DrawTextW(dc, text, text.GetLength(), &cell, format);
    }
    left += width;
  }
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
  ::SetBkMode(dc, oldMode);
}

void CProgressListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  const DWORD style = GetStyle();
  // The box is drawn at its own place and size, so its clicks are tested here against the row's
  // rectangle. The return skips the base handler, and the click is not also handled as one on the
  // row.
  if ((style & LVS_TYPEMASK) == LVS_REPORT && (style & LVS_OWNERDRAWFIXED) &&
      (GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
    const int row = HitTest(point);
    RECT r;
    if (row >= 0 && GetItemRect(row, &r, LVIR_BOUNDS) &&
        kv::reader::InProgressCheckArea(r.left, r.top, r.bottom, point.x, point.y)) {
      SetCheck(row, !GetCheck(row));
      RedrawItems(row, row);
      return;
    }
  }
  CListCtrl::OnLButtonDown(flags, point);
}

// --- the dialog

IMPLEMENT_DYNCREATE(CSaveProgressDlg, CModelessDlg)

BEGIN_MESSAGE_MAP(CSaveProgressDlg, CModelessDlg)
ON_BN_CLICKED(CSaveProgressDlg::kSaveButton, OnSave)
ON_BN_CLICKED(CSaveProgressDlg::kAllButton, OnAll)
ON_BN_CLICKED(CSaveProgressDlg::kDeleteButton, OnDelete)
ON_NOTIFY(NM_CLICK, CSaveProgressDlg::kRecordList, OnRecordClick)
ON_WM_CLOSE()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSaveProgressDlg::CSaveProgressDlg(CPDFBook* book_, int mode_, CWnd* parent)
    : CModelessDlg(kTemplateId, parent, kv::reader::kPopupCloseFlag | kv::reader::kPopupHelpFlag, 6),
      mode(mode_),
      book(book_),
      owner(parent) {}

CSaveProgressDlg::~CSaveProgressDlg() = default;

void CSaveProgressDlg::DoDataExchange(CDataExchange* dx) {
  CModelessDlg::DoDataExchange(dx);
  DDX_Control(dx, kGradeBox, gradeBox);
  DDX_Control(dx, kClassBox, classBox);
  DDX_Control(dx, kSaveButton, saveButton);
  DDX_Control(dx, kAllButton, allButton);
  DDX_Control(dx, kDeleteButton, deleteButton);
  DDX_Control(dx, kRecordList, recordList);
  DDX_Control(dx, 6115, lines[0]);
  DDX_Control(dx, 6119, lines[1]);
  DDX_Control(dx, 6120, lines[2]);
  DDX_Control(dx, 6121, lines[3]);
}

CString CSaveProgressDlg::GetProgressFilePath() const {
  const CString document = book ? book->GetFilePath() : CString();
  return ProgressStr(kv::reader::ProgressFilePath(ProgressWide(GetConfigFolder()), ProgressWide(document)));
}

CString CSaveProgressDlg::ReadKey(LPCWSTR key, LPCWSTR fallback, DWORD size) const {
  // The buffer is one longer than the size given and filled with zeros, so it always ends in a
  // null; a read of 2048 brings at most 2047 characters.
  std::vector<wchar_t> buffer(size + 1, 0);
  ::GetPrivateProfileStringW(kProgressSection, key, fallback, buffer.data(), size, GetProgressFilePath());
  return CString(buffer.data());
}

void CSaveProgressDlg::Place(int id, int x, int y, int w, int h, CFont* font) {
  HWND control = ::GetDlgItem(m_hWnd, id);
  if (!control) return;
  ::SetWindowPos(control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (font && font->GetSafeHandle()) ::SendMessageW(control, WM_SETFONT, WPARAM(font->GetSafeHandle()), TRUE);
}

BOOL CSaveProgressDlg::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  // Controls keep a font's handle and not a copy, and OnCtlColor returns these brushes, so fonts
  // and brushes are members and last beyond this method.
  bandBrush.CreateSolidBrush(RGB(244, 249, 252));
  whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
  ProgressFont(font18, 18);
  ProgressFont(font20, 20);
  ProgressFont(font14, 14);
  RECT client;
  GetClientRect(&client);
  const int W = client.right, H = client.bottom;

  Place(6113, 20, 13, W - 40, 30, &font20);
  // The instruction has no id of its own: the first static without one.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // -1 can come back as 0xFFFF, its 16-bit form, so both count as no id; OnCtlColor tests the
    // same pair.
    if (::GetDlgCtrlID(child) != -1 && ::GetDlgCtrlID(child) != 0xFFFF) continue;
    ::SetWindowPos(child, nullptr, 20, 47, W - 40, 28, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(child, WM_SETFONT, WPARAM(font18.GetSafeHandle()), TRUE);
    break;
  }
  Place(6081, 0, 88, W, 64, nullptr);

  gradeBox.SetFont(&font18);
  for (const std::wstring& item : kv::reader::GradeItems(IsElementaryContent() != FALSE))
    gradeBox.AddString(item.c_str());
  RECT box;
  gradeBox.GetClientRect(&box);
  // Centres the closed box in the 64-pixel band that starts at 88: a box 26 high gives 88 + 19 =
  // 107.
  const int y = 88 + (64 - box.bottom) / 2;
  gradeBox.SetWindowPos(nullptr, 50, y, 62, 36, SWP_NOZORDER | SWP_NOACTIVATE);
  Place(6085, 120, y, 28, box.bottom, &font18);
  classBox.SetFont(&font18);
  for (const std::wstring& item : kv::reader::ClassItems()) classBox.AddString(item.c_str());
  classBox.SetWindowPos(nullptr, 180, y, 72, 36, SWP_NOZORDER | SWP_NOACTIVATE);
  Place(6086, 260, y, 28, box.bottom, &font18);

  const kv::reader::ProgressSelection latest =
      kv::reader::LatestSelection(ProgressWide(ReadKey(L"latest", L"101", 1024)));
  // A negative index leaves its box without a selection from here; SaveRecord refuses to write
  // while either box is empty.
  if (latest.gradeIndex >= 0) gradeBox.SetCurSel(latest.gradeIndex);
  if (latest.classIndex >= 0) classBox.SetCurSel(latest.classIndex);

  const CString pictures = GetResourcesFolder();
  if (!SetSkinButtonImages(saveButton, W - 92, pictures + L"btn_popup_save_nor.png",
                           pictures + L"btn_popup_save_pre.png", 104, 82, 32, TRUE))
    saveButton.SetWindowPos(nullptr, W - 92, 104, 84, 34, SWP_NOZORDER | SWP_NOACTIVATE);

  lines[0].m_color = RGB(0, 125, 197);
  for (int i = 1; i < 4; ++i) lines[i].m_color = RGB(160, 220, 255);
  Place(6115, 0, 152, W, 2, nullptr);
  Place(6114, 20, 165, W - 40, 30, &font20);
  Place(6116, 20, 199, W - 40, 26, &font18);
  Place(6118, 20, 225, W - 40, 20, &font14);
  Place(6119, 4, 250, W - 8, 2, nullptr);
  Place(6242, 4, 252, W - 8, 38, &font18);
  Place(6239, 4, 257, 110, 28, nullptr);
  Place(6240, 114, 257, 110, 28, nullptr);
  Place(6241, 224, 257, W - 228, 28, nullptr);
  Place(6120, 4, 290, W - 8, 2, nullptr);

  recordList.SetWindowPos(nullptr, 4, 292, W - 8, H - 346, SWP_NOZORDER | SWP_NOACTIVATE);
  recordList.ModifyStyle(0, LVS_NOCOLUMNHEADER | LVS_OWNERDRAWFIXED);
  recordList.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  RECT listClient;
  recordList.GetClientRect(&listClient);
  // The first three take 220, and 221 is subtracted, so a client 300 wide gets 79 and one pixel
  // stays free. LoadRecords sets the last width again for the number of rows.
  const int widths[] = {36, 74, 110, int(listClient.right) - 221};
  for (int i = 0; i < 4; ++i) recordList.InsertColumn(i, L"", LVCFMT_LEFT, widths[i]);
  if (smallImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0)) {
    for (int i = 0; i < 2; ++i)
      if (HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(161))) smallImages.Add(icon);
    ::ImageList_SetBkColor(smallImages.GetSafeHandle(), RGB(255, 255, 255));
    recordList.SetImageList(&smallImages, LVSIL_SMALL);
  }
  recordList.EnableToolTips(TRUE);
  recordList.LoadCheckImages();
  // Set after the owner-draw style, because OnSetFont makes the list measure its rows again and
  // MeasureItem is asked just for an owner-drawn list.
  recordList.SetFont(&font18);

  Place(6121, 4, H - 54, W - 8, 2, nullptr);
  if (!SetSkinButtonImages(allButton, 10, pictures + L"btn_popup_selectall_nor.png",
                           pictures + L"btn_popup_selectall_pre.png", H - 43, 106, 32, TRUE))
    allButton.SetWindowPos(nullptr, 10, H - 43, 108, 34, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!SetSkinButtonImages(deleteButton, W - 82, pictures + L"btn_popup_delete_nor.png",
                           pictures + L"btn_popup_delete_pre.png", H - 43, 72, 32, TRUE))
    deleteButton.SetWindowPos(nullptr, W - 82, H - 43, 74, 34, SWP_NOZORDER | SWP_NOACTIVATE);

  m_helpTip.SetTipText(ProgressText(6006, L"Save Progress."));
  LoadRecords();
  return TRUE;
}

void CSaveProgressDlg::LoadRecords() {
  if (!recordList.m_hWnd) return;
  struct Row {
    std::wstring key;
    kv::reader::ProgressValue value;
  };
  std::vector<Row> rows;
  for (const std::wstring& key : kv::reader::SplitKeys(ProgressWide(ReadKey(L"keys", L"", 2048))))
    rows.push_back({key, kv::reader::ParseProgressValue(ProgressWide(ReadKey(key.c_str(), L"", 2048)))});
  recordList.DeleteAllItems();
  recordList.UpdateLastColumnWidth(int(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    // The raw key is stored as the row's first text: DrawItem turns it into a caption, and
    // OnDelete hands it back to DeleteRecord.
    const int item = recordList.InsertItem(int(i), rows[i].key.c_str());
    recordList.SetItemText(item, 1, rows[i].value.label.c_str());
    const std::wstring date = rows[i].value.date ? kv::reader::FormatProgressDate(*rows[i].value.date) : L"";
    recordList.SetItemText(item, 2, date.c_str());
  }
}

BOOL CSaveProgressDlg::SaveRecord() {
  CString grade, cls;
  gradeBox.GetWindowText(grade);
  classBox.GetWindowText(cls);
  if (grade.IsEmpty() || cls.IsEmpty()) return FALSE;
  const std::wstring key = kv::reader::ProgressKey(ProgressWide(grade), _wtoi(cls));
  const CString path = GetProgressFilePath();
  // The key list is read and updated before the writes; LoadRecords walks this list, so a record
  // whose key is not in it does not show.
  const std::wstring keys = kv::reader::KeysAfterSave(ProgressWide(ReadKey(L"keys", L"", 2048)), key);
  const int page = book ? book->GetCurrentPage() : 0;
  wchar_t label[256] = {0};
  if (!book || book->GetPageLabel(page, label, 256) <= 0) label[0] = 0;
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_s(&local, &now);
  // tm_year counts from 1900 and tm_mon from 0: 100 and 0 become the year 2000 and month 1.
  const kv::reader::ProgressDate date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  ::WritePrivateProfileStringW(kProgressSection, L"keys", keys.c_str(), path);
  ::WritePrivateProfileStringW(kProgressSection, L"latest", key.c_str(), path);
  ::WritePrivateProfileStringW(kProgressSection, key.c_str(),
                               kv::reader::ProgressValueText(page, label, date).c_str(), path);
  return TRUE;
}

BOOL CSaveProgressDlg::DeleteRecord(const CString& key) {
  bool found = false;
  const std::wstring keys =
      kv::reader::RemoveKey(ProgressWide(ReadKey(L"keys", L"", 2048)), ProgressWide(key), &found);
  // An unknown key leaves the file untouched. Otherwise the second write passes a null value,
  // which removes the key's line from the section.
  if (!found) return FALSE;
  const CString path = GetProgressFilePath();
  ::WritePrivateProfileStringW(kProgressSection, L"keys", keys.c_str(), path);
  ::WritePrivateProfileStringW(kProgressSection, key, nullptr, path);
  return TRUE;
}

void CSaveProgressDlg::OnSave() {
  SaveRecord();
  // Taken before EndDialog, since the message is shown after it on the parent; from EndDialog on
  // this method uses no member.
  CWnd* parent = owner ? owner : GetParent();
  if (mode == 1) {
    EndDialog(IDOK);
  } else {
    if (auto* page = dynamic_cast<CFullScreenWnd*>(parent))
      lastSavedSpread = page->ShownSpreadFirstPage();
    else if (book)
      lastSavedSpread = book->GetCurrentPage();
    LoadRecords();
  }
  GetReaderPrompts()->Message(parent, ProgressText(6009, L"Save."), L"", 0);
}

void CSaveProgressDlg::OnAll() {
  const int count = recordList.GetItemCount();
  bool any = false;
  // One checked row is enough to clear them all: with 1 of 5 checked the first press clears it and
  // the next checks all 5.
  for (int i = 0; i < count && !any; ++i) any = recordList.GetCheck(i) != FALSE;
  for (int i = 0; i < count; ++i) recordList.SetCheck(i, any ? FALSE : TRUE);
  recordList.Invalidate();
}

void CSaveProgressDlg::OnDelete() {
  const int count = recordList.GetItemCount();
  bool any = false;
  for (int i = 0; i < count && !any; ++i) any = recordList.GetCheck(i) != FALSE;
  if (!any) return;
  if (GetReaderPrompts()->Message(this, ProgressText(6019, L"Delete?"), L"", 4) != IDYES) return;
  // Deleting changes the file and not the list, so the row numbers stay valid until LoadRecords
  // rebuilds it.
  for (int i = count - 1; i >= 0; --i)
    if (recordList.GetCheck(i)) DeleteRecord(recordList.GetItemText(i, 0));
  LoadRecords();
}

void CSaveProgressDlg::OnRecordClick(NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  if (mode != 0 || !header || !book) return;
  const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(header);
  LVHITTESTINFO hit = {};
  hit.pt = item->ptAction;
  // The hit test with subitems finds the row under any of the columns; a click below the last row
  // gives a negative number and ends here.
  const int row = recordList.SubItemHitTest(&hit);
  if (row < 0) return;
  // The row holds a page label and not a page number, so the page has to be looked up in the book.
  const int page = GoToPageByText(recordList.GetItemText(row, 1), book);
  book->TurnToPage(page);
  CWnd* parent = owner ? owner : GetParent();
  // An owner that is a child window passes the command to its frame; a top-level owner gets it
  // itself.
  CWnd* frame = parent && (parent->GetStyle() & WS_CHILD) ? parent->GetParentFrame() : parent;
  if (frame && frame->m_hWnd) frame->SendMessage(WM_COMMAND, 32801, 0);
  recordList.SetFocus();
}

void CSaveProgressDlg::OnCancel() {
  // Outside mode 1 the dialog is hidden and not ended, so its controls and lastSavedSpread remain.
  if (mode == 1)
    EndDialog(IDCANCEL);
  else
    ShowWindow(SW_HIDE);
}

void CSaveProgressDlg::OnClose() { OnCancel(); }

HBRUSH CSaveProgressDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CModelessDlg::OnCtlColor(dc, wnd, ctlColor);
  if (ctlColor != CTLCOLOR_STATIC || !wnd || !dc) return brush;
  const int id = ::GetDlgCtrlID(wnd->m_hWnd);
  switch (id) {
    case 6116:
      dc->SetTextColor(RGB(94, 94, 94));
      break;
    case 6113:
    case 6114:
      dc->SetTextColor(RGB(0, 125, 197));
      break;
    case 6118:
      dc->SetTextColor(RGB(44, 160, 229));
      break;
    case 6085:
    case 6086:
      dc->SetTextColor(RGB(94, 94, 94));
      // The background colour has to match the returned brush, or the text would stand in a box of
      // another colour. The brushes stay the dialog's; Windows does not delete them.
      dc->SetBkColor(RGB(244, 249, 252));
      return bandBrush;
    case 6239:
    case 6240:
    case 6241:
      dc->SetTextColor(RGB(0, 125, 197));
      dc->SetBkColor(RGB(255, 255, 255));
      return whiteBrush;
    case 6081:
      dc->SetBkColor(RGB(244, 249, 252));
      return bandBrush;
    case 6242:
      dc->SetBkColor(RGB(255, 255, 255));
      return whiteBrush;
    default:
      if (id == -1 || id == 0xFFFF) dc->SetTextColor(RGB(94, 94, 94));
      break;
  }
  return brush;
}

// Looks for the text of dorvan/grade in the skin folder's config.xml. A missing file, node or text
// gives FALSE, so the grade box then offers the items for non-elementary content.
BOOL IsElementaryContent() {
  CString folder = gSkinFolder;
  folder.TrimRight(L'\\');
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.Load(folder + L"\\config.xml");
  if (!doc) return FALSE;
  BOOL elementary = FALSE;
  BSTR query = ::SysAllocString(L"dorvan/grade");
  IXMLDOMNode* node = nullptr;
  if (query && SUCCEEDED(doc->selectSingleNode(query, &node)) && node) {
    BSTR text = nullptr;
    // A BSTR carries its length, so that is used for the copy; text, node, query and document are
    // released here on the way out.
    if (SUCCEEDED(node->get_text(&text)) && text) {
      elementary = kv::reader::IsElementaryGradeText(std::wstring(text, ::SysStringLen(text))) ? TRUE : FALSE;
      ::SysFreeString(text);
    }
    node->Release();
  }
  if (query) ::SysFreeString(query);
  doc->Release();
  return elementary;
}
