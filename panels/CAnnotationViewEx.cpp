/*
 * Lists the open book's annotations as a tree of groups, with replies below each annotation, and
 * keeps the tree in step with the book. SetBook empties the tree and rebuilds it in the current
 * sort mode; OnBookNotify takes the book's notices and inserts, removes, refreshes or selects
 * items through CommonStep. A click in the tree comes back as a posted notice that
 * ShowSelectedAnnot turns into a selection in the page view. Items carry talk pointers that are
 * checked against the client before use, and m_ready holds back selection notices while the tree
 * is being changed.
 */
#include "panels/CAnnotationViewEx.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "annotations/AnnotTextUtils.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "panels/AnnotationListRules.h"
#include "panels/PanelsResource.h"
#include "panels/dialogs/CPopupNoteDlg.h"
#include "panels/dialogs/PopupNoteRules.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CDataExchange.h"
#include "reader/skin/CVulBitButton.h"
#include "shell/WindowHelpers.h"
#include "talk/CTalk.h"
#include "talk/CTalkClass.h"
#include "talk/CTalkClient.h"
#include "talk/CTalker.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

using namespace kv::panels;

namespace {

constexpr UINT kTreeId = 1155;
constexpr UINT kOptionId = 1091;
constexpr UINT kViewId = 1118;
constexpr UINT kToolsId = 1093;
constexpr UINT kLabelId = 6030;
constexpr UINT kLoadTimer = 11;
constexpr UINT kNoteTemplate = 30726;
// A command the panel decided on, run later through the command routing to the page view: the
// view's own menu enables Delete for its text highlights only, the panel's enabling decides here.
constexpr UINT kRouteCommandMessage = WM_APP + 0x130;

enum : UINT {
  kCmdOpenReply = 33137,
  kCmdCloseReply = 33138,
  kCmdAddReply = 33139,
  kCmdDeleteReply = 33152,
  kCmdOpenNote = 33172,
  kCmdCloseNote = 33173,
  kCmdProperties = 33175,
  kCmdDelete = 33176,
  kCmdNoAction1 = 33177,
  kCmdNoAction2 = 32946,
  kCmdTalkEnabled = 33178,
  kCmdViewProperties = 32941,
  kCmdViewDelete = 32938,
  // The sort commands follow the order of the sort modes, so id - 33160 is the mode: 33162 gives
  // 2, the date order. The last id has no mode, and OnSort ignores it.
  kSortFirst = 33161,
  kSortLast = 33165,
};

struct ToolButtonSpec {
  UINT command;
  int tooltip;
  UINT bitmap;
};
const ToolButtonSpec kToolSpecs[CAnnotationViewEx::kToolCount] = {
    {33352, 3520, 482}, {33295, 3510, 483}, {33376, 3511, 488}, {33380, 3512, 489},
    {32936, 3501, 478}, {33187, 3505, 479}, {33294, 3509, 480}, {32942, 3502, 481},
    {33188, 3506, 484}, {33189, 3507, 485}, {32943, 3503, 486}, {32944, 3508, 487},
};

// The image list's icons in index order: reply, the three modes, the thirteen types, the default.
const UINT kImageIcons[18] = {538, 543, 544, 545, 540, 539, 541, 542, 546,
                              547, 548, 551, 552, 554, 474, 477, 491, 553};

CVulBitButton* gToolButtons[CAnnotationViewEx::kToolCount] = {};
// Points at the m_tools array inside the panel that made its buttons last. It is null before that
// and after that panel is gone, so users must test it on each use.
CVulBitButton** gToolButtonArray = nullptr;

// The program's string resource wins; an empty or absent one, or an id of 0, falls back to the
// built-in text.
CString LoadText(int id) {
  CString text;
  if (id && text.LoadString(id) && !text.IsEmpty()) return text;
  return CString(annotListBuiltInString(id).c_str());
}

std::wstring Wide(const CString& text) { return std::wstring(text.GetString(), text.GetLength()); }

// A picture drawn in place of an icon the resources do not hold: a rounded square of the
// index's colour with a letter, so that every kind of item keeps a picture of its own.
HICON MakeStandInIcon(int index) {
  // Colours and letters stand in the order of kImageIcons, so the same index describes the same
  // kind of item in all three lists.
  static const COLORREF kColours[18] = {
      RGB(120, 120, 120), RGB(60, 110, 200), RGB(60, 160, 90),  RGB(170, 90, 170), RGB(250, 220, 0),
      RGB(250, 200, 60),  RGB(200, 40, 40),  RGB(200, 90, 40),  RGB(30, 120, 220), RGB(40, 90, 200),
      RGB(40, 160, 160),  RGB(40, 40, 40),   RGB(220, 40, 120), RGB(20, 20, 160),  RGB(140, 70, 20),
      RGB(90, 90, 160),   RGB(0, 0, 0),      RGB(150, 150, 150)};
  static const wchar_t kLetters[] = L"RPDAHNLPUREISTMFXO";
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP colour = ::CreateCompatibleBitmap(screen, 16, 16);
  HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, nullptr);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, colour);
  RECT all = {0, 0, 16, 16};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  HBRUSH brush = ::CreateSolidBrush(kColours[index % 18]);
  HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  ::RoundRect(dc, 1, 1, 16, 16, 5, 5);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(brush);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, index == 4 || index == 5 ? RGB(0, 0, 0) : RGB(255, 255, 255));
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  const wchar_t letter = kLetters[index % 18];
  ::DrawTextW(dc, &letter, 1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // A mask of zeros makes all 256 pixels opaque, so the corners outside the rounded square show
  // the white fill instead of the background.
  HDC maskDc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldMask = ::SelectObject(maskDc, mask);
  ::PatBlt(maskDc, 0, 0, 16, 16, BLACKNESS);
  ::SelectObject(maskDc, oldMask);
  ::DeleteDC(maskDc);
  // CreateIconIndirect copies both bitmaps, so they are deleted here; the caller owns the icon and
  // must destroy it.
  ICONINFO info = {TRUE, 0, 0, mask, colour};
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(mask);
  ::DeleteObject(colour);
  return icon;
}

// A tool button's three looks (normal, under the mouse, pressed) drawn in place of a bitmap the
// resources do not hold: the tool's initial on a light face, framed when hovered or pressed.
HBITMAP MakeStandInToolStrip(int index) {
  static const wchar_t* const kGlyphs[CAnnotationViewEx::kToolCount] = {
      L"T", L"Tb", L"St", L"Fa", L"H", L"U", L"S", L"N", L"R", L"E", L"L", L"P"};
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Three cells of 30 x 30 side by side, in the order normal, hovered, pressed. The caller owns
  // the bitmap.
  HBITMAP strip = ::CreateCompatibleBitmap(screen, 90, 30);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, strip);
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  for (int cell = 0; cell < 3; ++cell) {
    RECT r = {cell * 30, 0, cell * 30 + 30, 30};
    HBRUSH face = ::CreateSolidBrush(cell == 2   ? RGB(255, 214, 120)
                                     : cell == 1 ? RGB(230, 240, 255)
                                                 : RGB(245, 245, 245));
    ::FillRect(dc, &r, face);
    ::DeleteObject(face);
    if (cell > 0) ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    ::SetTextColor(dc, RGB(30, 30, 30));
    ::DrawTextW(dc, kGlyphs[index], -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return strip;
}

}  // namespace

// The result points into a live panel and becomes invalid with it, so it should be fetched again
// for each use and not stored.
CVulBitButton** AnnotationToolButtons() { return gToolButtonArray; }

// Commands from the reply menu and the annotation menu share handlers for opening and closing a
// note. Most have an update handler that enables them by the state of the selection.
BEGIN_MESSAGE_MAP(CAnnotationViewEx, CSolResizableDialog)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_LBUTTONDOWN()
ON_WM_CONTEXTMENU()
ON_COMMAND(kCmdNoAction1, OnNothing)
ON_COMMAND(kCmdNoAction2, OnNothing)
ON_UPDATE_COMMAND_UI(kCmdNoAction1, OnUpdateNothing)
ON_UPDATE_COMMAND_UI(kCmdNoAction2, OnUpdateNothing)
ON_COMMAND_RANGE(kSortFirst, kSortLast, OnSort)
ON_UPDATE_COMMAND_UI_RANGE(kSortFirst, kSortLast - 1, OnUpdateSort)
ON_COMMAND(kCmdOpenReply, OnOpenNote)
ON_COMMAND(kCmdOpenNote, OnOpenNote)
ON_COMMAND(kCmdCloseReply, OnCloseNote)
ON_COMMAND(kCmdCloseNote, OnCloseNote)
ON_COMMAND(kCmdAddReply, OnAddReply)
ON_COMMAND(kCmdDeleteReply, OnDeleteReply)
ON_COMMAND(kCmdProperties, OnProperties)
ON_COMMAND(kCmdDelete, OnDeleteAnnot)
ON_COMMAND(kCmdTalkEnabled, OnNothing)
ON_COMMAND(kToolsId, OnToggleTools)
ON_UPDATE_COMMAND_UI(kCmdOpenReply, OnUpdateOpenNote)
ON_UPDATE_COMMAND_UI(kCmdOpenNote, OnUpdateOpenNote)
ON_UPDATE_COMMAND_UI(kCmdCloseReply, OnUpdateCloseNote)
ON_UPDATE_COMMAND_UI(kCmdCloseNote, OnUpdateCloseNote)
ON_UPDATE_COMMAND_UI(kCmdAddReply, OnUpdateAddReply)
ON_UPDATE_COMMAND_UI(kCmdDeleteReply, OnUpdateDeleteReply)
ON_UPDATE_COMMAND_UI(kCmdProperties, OnUpdateProperties)
ON_UPDATE_COMMAND_UI(kCmdDelete, OnUpdateDeleteAnnot)
ON_UPDATE_COMMAND_UI(kCmdTalkEnabled, OnUpdateTalkEnabled)
ON_NOTIFY(NM_DBLCLK, kTreeId, OnTreeDblClick)
ON_NOTIFY(NM_CLICK, kTreeId, OnTreeClick)
ON_NOTIFY(NM_KILLFOCUS, kTreeId, OnTreeKillFocus)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_MESSAGE(kRouteCommandMessage, OnRouteCommand)
END_MESSAGE_MAP()

CAnnotationViewEx::CAnnotationViewEx(CWnd* parent) : CSolResizableDialog(kTemplate, parent) {}

// The note goes first, since it was given this panel as its owner. Each button's window is
// destroyed before its object is deleted, and null slots from a failed creation are skipped.
CAnnotationViewEx::~CAnnotationViewEx() {
  CloseNoteWindow();
  for (CVulBitButton*& button : m_tools) {
    if (button && button->GetSafeHwnd()) button->DestroyWindow();
    delete button;
    button = nullptr;
  }
  // Cleared only when it is this panel's array, so that destroying an old panel does not take away
  // the buttons a newer one has published.
  if (gToolButtonArray == m_tools) gToolButtonArray = nullptr;
}

void CAnnotationViewEx::DoDataExchange(CDataExchange* pDX) {
  CSolResizableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kTreeId, m_tree);
  DDX_Control(pDX, kOptionId, m_btnOption);
  DDX_Control(pDX, kViewId, m_btnView);
  DDX_Control(pDX, kToolsId, m_btnTools);
  DDX_Control(pDX, kLabelId, m_label);
}

// Null both without a book and when the book's manager is of another class; callers treat the two
// cases alike.
CTavroAnnotManager* CAnnotationViewEx::Manager() const {
  return m_pBook ? dynamic_cast<CTavroAnnotManager*>(m_pBook->annotManager) : nullptr;
}
CTalkClient* CAnnotationViewEx::TalkClient() const {
  return m_pBook ? dynamic_cast<CTalkClient*>(m_pBook->GetTalkClient()) : nullptr;
}
bool CAnnotationViewEx::HasServices() const { return m_pBook && Manager() && TalkClient(); }
bool CAnnotationViewEx::BookOpen() const { return m_pBook && m_pBook->IsOpen(); }

bool CAnnotationViewEx::IsLiveTalk(CTalk* talk) const {
  // An item keeps the talk it was made with; a talk the client has let go since (a deletion
  // elsewhere, talks received again) is not read through the item: compared by address only.
  CTalkClient* talks = TalkClient();
  if (!talk || !talks) return false;
  for (auto& entry : talks->talkMap)
    if (entry.talk == talk) return true;
  return false;
}

// Item data is set just for items that have a talk, so a group node or an annotation without a
// talk gives null here, as does a talk that the client no longer holds.
CTalk* CAnnotationViewEx::SelectedTalk() const {
  if (!m_tree.GetSafeHwnd()) return nullptr;
  HTREEITEM item = m_tree.GetSelectedItem();
  CTalk* talk = item ? reinterpret_cast<CTalk*>(m_tree.GetItemData(item)) : nullptr;
  return IsLiveTalk(talk) ? talk : nullptr;
}

CTalk* CAnnotationViewEx::TalkOf(CTavroAnnotation* annot) const {
  CTalkClient* talks = TalkClient();
  if (!annot || !talks || annot->talkId.empty()) return nullptr;
  return talks->FindTalk(annot->talkId.c_str());
}

// Without a book or a view the notice is dropped silently.
void CAnnotationViewEx::PostToView(WPARAM code, LPARAM value) {
  if (CPDFBookView* view = m_pBook ? m_pBook->GetBookView() : nullptr) view->Post(code, value);
}
LRESULT CAnnotationViewEx::SendToView(WPARAM code, LPARAM value) {
  CPDFBookView* view = m_pBook ? m_pBook->GetBookView() : nullptr;
  return view ? view->Send(code, value) : 0;
}

// The tree build and the loading notice share this test. If they differed, the notice would keep
// finding annotations that the tree does not hold and would rebuild it each time.
bool CAnnotationViewEx::Listable(CTavroAnnotation* annot) const {
  return annot && !annot->toggleLayer && !annot->dragDrop;
}

// Gives the label that entries are sorted by. In author mode this can be a volume id, which
// ShownGroupLabel replaces by a readable name before it reaches the tree.
CString CAnnotationViewEx::GetGroupText(CTavroAnnotation* annot) {
  if (!annot) return CString();
  switch (m_nSortMode) {
    case kAnnotSortPage:
      return CString(pageGroupLabel(annot->page).c_str());
    case kAnnotSortDate: {
      std::tm local{};
      // The time is held between 1970 and the start of the year 3000, the range that localtime_s
      // can convert; a negative time from a damaged date is grouped under the earliest day.
      const time_t when = static_cast<time_t>(std::clamp<int64_t>(annot->creationTime, 0, 32503680000ll));
      if (localtime_s(&local, &when) != 0) return CString();
      return CString(dateGroupLabel(local).c_str());
    }
    case kAnnotSortAuthor: {
      CTalkClient* talks = TalkClient();
      if (talks && talks->IsEnabled() && talks->loginType > 0)
        if (CTalk* talk = TalkOf(annot); talk && talk->talker) return talk->talker->volumeId;
      CString text;
      text.Format(L"%s", annot->author.c_str());
      return text;
    }
    default: {
      // An id of 0 means a type without a string of its own, whose group takes the subtype text
      // stored with the annotation.
      const int id = typeGroupStringId(annot->type);
      return id ? LoadText(id) : CString(annot->subtypeText.c_str());
    }
  }
}

// Changes the label in author mode with an enabled, logged-in client, where the talker's "nm"
// attribute is shown. The group map is keyed by this shown label, so lookups must use it as well.
CString CAnnotationViewEx::ShownGroupLabel(CTavroAnnotation* annot, const CString& label) {
  if (m_nSortMode != kAnnotSortAuthor) return label;
  CTalkClient* talks = TalkClient();
  if (talks && talks->IsEnabled() && talks->loginType > 0)
    if (CTalk* talk = TalkOf(annot); talk && talk->talker) return talk->talker->GetAttribute(L"nm");
  return label;
}

CString CAnnotationViewEx::GetAnnotItemText(CTalk* talk, CTavroAnnotation* annot) {
  if (!annot) return CString();
  const std::wstring caption = Wide(annot->GetCaption());
  // Stays empty when the talk, its class or its first input field is missing, and the item then
  // shows the caption alone.
  std::wstring value;
  if (talk && talk->talkClass && talk->talkClass->inputs.GetSize() > 0 && talk->talkClass->inputs[0])
    value = Wide(talk->GetFieldValue(talk->talkClass->inputs[0]->elementNm));
  // The tree draws an item's lines split at CR LF.
  return CString(annotItemText(caption, noteTextForEdit(value)).c_str());
}

// An item's height is a multiple of the normal row. A caption followed by a note of two lines
// holds two LF characters and takes 1 + 2 = 3 rows. The message is sent directly because iIntegral
// exists only in the extended item structure.
void CAnnotationViewEx::SetItemHeight(HTREEITEM item, const CString& text) {
  TVITEMEXW tv = {};
  tv.mask = TVIF_HANDLE | TVIF_INTEGRAL;
  tv.hItem = item;
  tv.iIntegral = itemLineCount(Wide(text));
  m_tree.SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

// Records the item in m_annotItems even when there is no talk, since that map is then the one link
// from item to annotation. With integral false the item keeps a single row, which suffices before
// a rebuild.
void CAnnotationViewEx::AddAnnotItemTo(HTREEITEM group, CTavroAnnotation* annot, bool integral) {
  CTalk* talk = TalkOf(annot);
  const CString text = GetAnnotItemText(talk, annot);
  const int image = annotItemImage(annot->type, m_defaultImage);
  HTREEITEM item = m_tree.InsertItem(text, image, image, group, TVI_LAST);
  if (!item) return;
  if (integral) SetItemHeight(item, text);
  m_annotItems[annot] = item;
  if (talk) {
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(talk));
    InsertReplyItems(talk, &m_tree, item);
  }
}

void CAnnotationViewEx::BuildAnnotationTree() {
  CTavroAnnotManager* manager = Manager();
  // A manager implies a book, so m_pBook can be used below without a further test.
  if (!manager || !TalkClient()) return;
  ++m_buildCount;
  // A growable collection: as many entries as the manager enumerates.
  std::vector<CTavroAnnotation*> annots;
  std::vector<AnnotListEntry> entries;
  std::vector<CString> labels;
  const int pages = m_pBook->GetPageCount();
  // Pages count from 1, while the annotations on a page count from 0.
  for (int page = 1; page <= pages; ++page) {
    const int count = manager->GetAnnotCount(page);
    for (int i = 0; i < count; ++i) {
      CTavroAnnotation* annot = manager->GetAnnot(i, page);
      if (!Listable(annot)) continue;
      const CString label = GetGroupText(annot);
      // The size before the push is the position the annotation is about to take, so after
      // sorting, index still leads to the matching annotation and label. The entry must therefore
      // be added before the other two vectors grow.
      entries.push_back(AnnotListEntry{page, annot->creationTime, annot->type, Wide(label), annots.size()});
      annots.push_back(annot);
      labels.push_back(label);
    }
  }
  // Sorting comes before any insertion, because the loop below opens groups in passing and relies
  // on entries with the same label standing together.
  sortAnnotEntries(m_nSortMode, entries);
  CString last;
  HTREEITEM group = nullptr;
  for (const AnnotListEntry& e : entries) {
    CTavroAnnotation* annot = annots[e.index];
    const CString label = ShownGroupLabel(annot, labels[e.index]);
    // A new group starts where the shown label changes. After an empty label the next entry opens
    // a group again, even if its label is empty too.
    if (!group || last.IsEmpty() || last != label) {
      const int image = groupImage(m_nSortMode, annotItemImage(annot->type, m_defaultImage));
      group = m_tree.InsertItem(label, image, image, TVI_ROOT, TVI_LAST);
      // The null group makes the next entry try to open one again; this annotation is left out of
      // the list.
      if (!group) continue;
      m_groupItems[label] = group;
      last = label;
    }
    AddAnnotItemTo(group, annot, true);
  }
}

// Also serves as the full rebuild when it is given the book already shown, as OnSort and the
// notices do. Returns 0 without doing anything while there is no window.
int CAnnotationViewEx::SetBook(CPDFBook* book) {
  if (!GetSafeHwnd()) return 0;
  for (CVulBitButton* button : m_tools) {
    if (!button) continue;
    button->EnableWindow(book != nullptr);
    button->SetCheck(FALSE);
    button->Invalidate(FALSE);
  }
  HCURSOR oldCursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  // While this is 0, ShowSelectedAnnot sends nothing, so selection changes caused by emptying and
  // filling the tree do not move the page view.
  m_ready = 0;
  // Closed before m_pBook changes, because the note still holds a pointer to the old book.
  CloseNoteWindow();
  m_pBook = book;
  m_tree.DeleteAllItems();
  // Both maps hold item handles that became invalid with DeleteAllItems, so they have to be
  // emptied before the tree is filled.
  m_annotItems.clear();
  m_groupItems.clear();
  if (book && book->IsOpen()) {
    BuildAnnotationTree();
    for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root))
      m_tree.Expand(root, TVE_EXPAND);
  }
  if (CTavroAnnotManager* manager = Manager()) {
    // Runs over type codes up to 16; UpdateToolIcon returns for a type that has no tool icon.
    for (int code = 1; code <= 16; ++code)
      if (CTavroAnnotation* defaults = manager->GetDefaultProperties(code)) UpdateToolIcon(defaults);
    if (CTavroAnnotation* defaults = manager->GetDefaultProperties(kAnnotTypeTypewriter))
      UpdateToolIcon(defaults);
  }
  m_ready = 1;
  // Without an open book the loaded mark is reset, so the next book is asked for its annotations
  // afresh. A hidden panel or a downloading book asks for nothing now; OnShowWindow makes up for
  // it when the panel is shown.
  if (!book || !book->IsOpen())
    m_allLoaded = 0;
  else if (!m_allLoaded && IsWindowVisible() && book->GetStreamState() != kBookStreamDownloading)
    book->RequestLoadAllAnnots(book->GetPageCount());
  ::SetCursor(oldCursor);
  return 1;
}

// Repaints the colour bar inside a command's icon, so the tool shows the colour its next
// annotation will have. Types without a command, an unset colour or a missing icon leave
// everything as it is.
void CAnnotationViewEx::UpdateToolIcon(CTavroAnnotation* defaults) {
  if (!defaults) return;
  UINT command = 0;
  COLORREF colour = static_cast<COLORREF>(defaults->color);
  switch (defaults->type) {
    case kAnnotTypeHighlight:
      command = 329;
      break;
    case kAnnotTypeStickyNote:
      command = 332;
      break;
    case kAnnotTypeLine:
      command = 335;
      break;
    case kAnnotTypePolyline:
      command = 336;
      break;
    case kAnnotTypeUnderline:
      command = 331;
      break;
    case kAnnotTypeRectangle:
      command = 333;
      break;
    case kAnnotTypeEllipse:
      command = 334;
      break;
    case kAnnotTypeInk:
      command = 336;
      break;
    case kAnnotTypeStrikeOut:
      command = 330;
      break;
    case kAnnotTypeFreeText:
      command = defaults->IsTypewriter() > 0 ? 325 : 326;
      break;
    case kAnnotTypeRedact:
      command = 337;
      break;
    default:
      return;
  }
  // A colour of -1 means none is set, and the bar keeps its old pixels.
  if (defaults->color == -1) return;
  CWnd* main = AfxGetMainWnd();
  LPCWSTR profile =
      main && main->GetSafeHwnd() ? g_CmdManager->GetProfileNameForWindow(main->GetSafeHwnd()) : nullptr;
  CSolCmdIcon* icon = profile ? g_CmdManager->GetCommandIcon(profile, command) : nullptr;
  HBITMAP bitmap = icon ? icon->GetBitmap() : nullptr;
  BITMAP info = {};
  // The code below treats the buffer as one 32-bit value per pixel, so a bitmap of another depth
  // must not get past this test.
  if (!bitmap || ::GetObjectW(bitmap, sizeof(info), &info) != sizeof(info) || info.bmBitsPixel != 32 ||
      info.bmWidth <= 0)
    return;
  // The bar: the first two rows of the pixel buffer, nine pixels from the start of each.
  const int rows = std::min<int>(2, std::abs(info.bmHeight));
  std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth) * std::abs(info.bmHeight));
  if (!::GetBitmapBits(bitmap, static_cast<LONG>(pixels.size() * 4), pixels.data())) return;
  // Red and blue change places: a COLORREF has red in its low byte, the bitmap's pixel has blue
  // there. Pure red, 0x0000FF, becomes 0xFF0000.
  const uint32_t rgb = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < std::min<int>(9, info.bmWidth); ++x)
      pixels[static_cast<size_t>(y) * info.bmWidth + x] = rgb;
  ::SetBitmapBits(bitmap, static_cast<DWORD>(pixels.size() * 4), pixels.data());
}

// A button's control id is its command, so one comparison checks the active tool and unchecks the
// others. A command outside the strip leaves every button unchecked.
void CAnnotationViewEx::HighlightToolButton(UINT command) {
  CVulBitButton** buttons = gToolButtonArray;
  if (!buttons) return;
  for (int i = 0; i < kToolCount; ++i) {
    CVulBitButton* button = buttons[i];
    if (!button || !button->GetSafeHwnd()) continue;
    button->SetCheck(static_cast<UINT>(button->GetDlgCtrlID()) == command);
    button->Invalidate(FALSE);
  }
}

void CAnnotationViewEx::ArrangeToolButtons(BOOL show) {
  // A size message can arrive while the dialog is being created, before the tree is bound to its
  // control; the layout then waits for OnInitDialog.
  if (!GetSafeHwnd() || !m_tree.GetSafeHwnd()) return;
  RECT client;
  GetClientRect(&client);
  const ToolStripLayout layout = toolStripLayout(client.right - client.left, kToolCount, show != FALSE);
  if (m_btnTools.GetSafeHwnd()) m_btnTools.SetIconFromResource(show ? 471 : 470);
  if (m_label.GetSafeHwnd()) m_label.ShowWindow(show ? SW_SHOW : SW_HIDE);
  for (int i = 0; i < kToolCount; ++i) {
    CVulBitButton* button = m_tools[i];
    if (!button || !button->GetSafeHwnd()) continue;
    if (show) {
      const StripRect& r = layout.buttons[static_cast<size_t>(i)];
      button->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
      button->ShowWindow(SW_SHOW);
    } else {
      button->ShowWindow(SW_HIDE);
    }
  }
  // The layout's bottom is where the row of three buttons starts, whether the strip is shown or
  // hidden, so the same code moves them down and back up.
  const int y = layout.bottom;
  int buttonsBottom = y;
  for (CSolButton* button : {&m_btnOption, &m_btnView, &m_btnTools}) {
    if (!button->GetSafeHwnd()) continue;
    RECT r;
    // The window rectangle is in screen coordinates and is converted, because SetWindowPos expects
    // a child's place in its parent's client area. The left edge is kept and just the top changes.
    button->GetWindowRect(&r);
    ScreenToClient(&r);
    button->SetWindowPos(nullptr, r.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    buttonsBottom = y + (r.bottom - r.top);
  }
  // The tree fills what is left below the buttons, with a gap of 4 pixels. The height is held at 0
  // or more for a panel too low to show it.
  m_tree.SetWindowPos(nullptr, 0, buttonsBottom + 4, client.right,
                      std::max<int>(0, client.bottom - buttonsBottom - 4), SWP_NOZORDER | SWP_NOACTIVATE);
  // Done after the move, so the tree is anchored from the place it has just been given.
  AddAnchor(m_tree.GetSafeHwnd(), 0, 0, 100, 100);
  ShowSizeGrip(TRUE);
  m_tree.Invalidate();
}

void CAnnotationViewEx::MakeImageList() {
  m_images = ImageList_Create(16, 16, ILC_COLORDDB | ILC_MASK, 12, 1);
  if (!m_images) return;
  ImageList_SetBkColor(m_images, RGB(255, 255, 255));
  HINSTANCE module = AfxGetResourceHandle();
  // Other code addresses images by position: type code 1 is image 1 + 3 = 4. A missing icon is
  // therefore replaced and not skipped, which would shift the images after it.
  for (int i = 0; i < 18; ++i) {
    HICON icon =
        static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(kImageIcons[i]), IMAGE_ICON, 16, 16, 0));
    if (!icon) icon = MakeStandInIcon(i);
    const int index = ImageList_AddIcon(m_images, icon);
    // The default image is found by its icon id, and its position is remembered for types without
    // an image of their own.
    if (kImageIcons[i] == 553) m_defaultImage = index;
    ::DestroyIcon(icon);
  }
  m_tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
}

void CAnnotationViewEx::CreateToolButtons() {
  for (int i = 0; i < kToolCount; ++i) {
    auto* button = new CVulBitButton;
    // Created with an empty rectangle and without WS_VISIBLE; ArrangeToolButtons gives each button
    // its place and shows it.
    const RECT empty = {0, 0, 0, 0};
    // A failed button leaves its slot null, which is why loops over m_tools test each entry.
    if (!button->Create(L"", WS_CHILD | BS_OWNERDRAW, empty, this, kToolSpecs[i].command)) {
      delete button;
      continue;
    }
    button->SetTooltipText(LoadText(kToolSpecs[i].tooltip));
    // Loaded just to learn whether the resource exists. The handle is released at once, and the
    // button loads the bitmap by its id itself.
    HBITMAP strip = static_cast<HBITMAP>(
        ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kToolSpecs[i].bitmap), IMAGE_BITMAP, 0, 0, 0));
    if (strip) {
      ::DeleteObject(strip);
      button->LoadBitmapResource(kToolSpecs[i].bitmap);
    } else {
      HBITMAP standIn = MakeStandInToolStrip(i);
      button->SetBitmaps(standIn, 30, 30, TRUE, RGB(0, 0, 0));
      ::DeleteObject(standIn);
    }
    m_tools[i] = button;
    gToolButtons[i] = button;
  }
  gToolButtonArray = m_tools;
}

BOOL CAnnotationViewEx::OnInitDialog() {
  CSolResizableDialog::OnInitDialog();
  HINSTANCE module = AfxGetResourceHandle();
  if (HICON icon = ::LoadIconW(module, MAKEINTRESOURCEW(216))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  // The tree control is bound during the base class's OnInitDialog, so the image list can be
  // attached only after that call.
  MakeImageList();
  if (m_bSavePlacement)
    EnableSaveRestore(L"TavroReader-resizable-dialog-positions", L"CAnnotationViewEx-Saved-Position", TRUE);
  m_btnOption.SetIconFromResource(138, 138);
  m_btnOption.m_nTrackFlags |= 0x800;
  m_btnOption.m_menu.LoadMenu(202);
  m_btnView.SetIconFromResource(543, 543);
  m_btnView.m_nTrackFlags |= 0x800;
  m_btnView.m_menu.LoadMenu(219);
  m_label.SetTextColor(TRUE, RGB(20, 20, 20));
  // The buttons must exist before ArrangeToolButtons places them. They stay disabled until SetBook
  // brings a book.
  CreateToolButtons();
  for (CVulBitButton* button : m_tools)
    if (button) button->EnableWindow(FALSE);
  ArrangeToolButtons(m_toolsShown);
  return TRUE;
}

// Offers each command to the page view's window first, and to the panel's own map if the view does
// not take it. The comparison with m_hWnd keeps the panel from routing a command to itself without
// end.
BOOL CAnnotationViewEx::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  HWND host = m_pBook && m_pBook->GetBookView() ? m_pBook->GetViewWindow() : nullptr;
  if (host && ::IsWindow(host) && host != m_hWnd)
    if (CWnd* window = CWnd::FromHandlePermanent(host))
      if (window->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CSolResizableDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The book pointer is dropped so that late notices end at HasServices. The tree lets go of the
// image list before it is destroyed, since a tree control does not own its list.
void CAnnotationViewEx::OnDestroy() {
  CloseNoteWindow();
  m_pBook = nullptr;
  if (m_tree.GetSafeHwnd()) m_tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  if (m_images) ImageList_Destroy(m_images);
  m_images = nullptr;
  if (gToolButtonArray == m_tools) gToolButtonArray = nullptr;
  CSolResizableDialog::OnDestroy();
}

// Closing just hides the window, so the tree, the book and the sort mode are still there when it
// is shown again.
void CAnnotationViewEx::OnClose() { ShowWindow(SW_HIDE); }

void CAnnotationViewEx::OnSize(UINT type, int cx, int cy) {
  CSolResizableDialog::OnSize(type, cx, cy);
  ArrangeToolButtons(m_toolsShown);
}

namespace {

// Fires once: the timer is stopped and a loading notice with id 0 is posted, for which
// OnBookNotify asks the book to load its annotations if the panel is still visible.
void CALLBACK LoadTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(window, id);
  ::PostMessageW(window, kBookNotifyMessage, kBookAnnotsChanged, static_cast<LPARAM>(0xA0000000u));
}

}  // namespace

void CAnnotationViewEx::OnShowWindow(BOOL show, UINT status) {
  CSolResizableDialog::OnShowWindow(show, status);
  // Asks for loading 200 ms after the panel appears. Showing it again within that time restarts
  // the same timer, because the id is the same, so one request results.
  if (show && !m_allLoaded && m_pBook && m_pBook->IsOpen() &&
      m_pBook->GetStreamState() != kBookStreamDownloading) {
    ::SetTimer(m_hWnd, kLoadTimer, 200, LoadTimerProc);
  }
}

void CAnnotationViewEx::OnLButtonDown(UINT flags, CPoint point) {
  // The selection notice with all 24 id bits set, which noticeId reads as -1: it names no single
  // annotation.
  SendToView(kBookAnnotsChanged, static_cast<LPARAM>(0x60FFFFFFu));
  CloseNoteWindow();
  CSolResizableDialog::OnLButtonDown(flags, point);
}

void CAnnotationViewEx::OnContextMenu(CWnd* wnd, CPoint point) {
  // Without a tree the rectangle stays empty and contains no point, so the press is left to the
  // default handling.
  RECT tree = {0, 0, 0, 0};
  if (m_tree.GetSafeHwnd()) {
    m_tree.GetClientRect(&tree);
    m_tree.ClientToScreen(&tree);
  }
  if (!::PtInRect(&tree, point)) {
    Default();
    return;
  }
  CTalk* talk = SelectedTalk();
  if (!BookOpen() || !talk) return;
  // A talk with a parent is a reply and gets a menu of its own; a top-level talk gets the
  // annotation menu.
  TrackMenuPopup(talk->parent ? 212 : 222, this, point.x, point.y);
  (void)wnd;
}

void CAnnotationViewEx::OnSort(UINT id) {
  if (id == kSortLast) return;
  const int icon = sortCommandIcon(static_cast<int>(id));
  if (icon && m_btnView.GetSafeHwnd()) m_btnView.SetIconFromResource(icon, icon);
  m_nSortMode = static_cast<int>(id) - 33160;
  // Handing over the same book rebuilds the tree in the new mode. This runs even when the mode is
  // unchanged, which InsertAnnotItem relies on.
  SetBook(m_pBook);
}

void CAnnotationViewEx::OnUpdateSort(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(static_cast<int>(ui->m_nID) == 33160 + m_nSortMode);
}

void CAnnotationViewEx::CloseNoteWindow() {
  CPopupNoteDlg* note = m_pNote;
  // The member is cleared before the window is destroyed, so a call that arrives during the
  // destruction finds no note and cannot delete it twice.
  m_pNote = nullptr;
  if (!note) return;
  if (note->GetSafeHwnd()) note->DestroyWindow();
  delete note;
}

void CAnnotationViewEx::OnCloseNote() { CloseNoteWindow(); }

void CAnnotationViewEx::OnOpenNote() {
  CloseNoteWindow();
  HTREEITEM item = m_tree.GetSelectedItem();
  CTalk* talk = SelectedTalk();
  if (!item || !talk || !HasServices()) return;
  CTavroAnnotation* annot = Manager()->AddFromTalk(talk);
  auto* note = new CPopupNoteDlg(this);
  note->m_annot = annot;
  note->m_book = m_pBook;
  note->m_talkId = talk->talkId;
  note->m_ownerPanel = this;
  note->m_listOpenedA = 1;
  note->m_listOpenedB = 1;
  if (!note->Create(kNoteTemplate, this)) {
    delete note;
    return;
  }
  // Stored only after the window was created, so a non-null m_pNote stands for a note that had a
  // window. This is what enables the Close command.
  m_pNote = note;
  // Called before the placement beside the item, which would otherwise be overwritten by the place
  // on the page.
  note->PlaceOnPage(m_pBook);
  RECT tree, text;
  m_tree.GetWindowRect(&tree);
  // The call fails for an item that is not visible. The empty rectangle then turns into the tree's
  // top left client corner, and the note opens from there.
  if (!m_tree.GetItemRect(item, &text, TRUE)) text = RECT{0, 0, 0, 0};
  m_tree.ClientToScreen(&text);
  const StripRect r = noteBesideItem(StripRect{tree.left, tree.top, tree.right, tree.bottom},
                                     StripRect{text.left, text.top, text.right, text.bottom});
  note->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
  note->ShowWindow(SW_SHOW);
}

// Adds the reply to the talk client first, then to the PDF page, then to the tree. If the page
// cannot be locked or the parent has no PDF object, the reply still exists as a talk and appears
// in the list.
void CAnnotationViewEx::OnAddReply() {
  CTalk* selected = SelectedTalk();
  HTREEITEM selectedItem = m_tree.GetSelectedItem();
  CTalkClient* talks = TalkClient();
  if (!BookOpen() || !selected || !talks || !selectedItem) return;
  CloseNoteWindow();
  CTalk* reply = talks->NewTalk(selected, selected->talkClass, nullptr);
  if (!reply) return;
  m_ready = 0;
  CTalk* top = selected;
  // The climb to the thread's first talk is bounded at 1 << 20 steps, so a parent chain that loops
  // back on itself cannot hang the program.
  for (int guard = 0; top->parent && guard < 1 << 20; ++guard) top = top->parent;
  CTavroAnnotManager* manager = Manager();
  CTavroAnnotation* annot = manager ? manager->AddFromTalk(top) : nullptr;
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(m_pBook->annotEditor);
  // Annotation indexes refer to the locked page, so they are looked up and used before UnlockPage;
  // -1 means that the lock was not obtained and nothing has to be released.
  if (annot && editor && editor->LockPage(annot->page) != -1) {
    const int index = selected->objNum > 0 ? editor->FindAnnotByRef(selected->objNum) : -1;
    if (index >= 0) {
      // The annotation's listed colour is the starting value; the parent object's own colour
      // replaces it below when the editor can read it.
      int r = GetRValue(static_cast<COLORREF>(annot->color)),
          g = GetGValue(static_cast<COLORREF>(annot->color)),
          b = GetBValue(static_cast<COLORREF>(annot->color));
      double dr, dg, db;
      if (editor->GetColor(index, &dr, &dg, &db)) {
        // Components run from 0 to 1 and are rounded to a byte: 0.5 gives 127.5 + 0.5 = 128.
        r = static_cast<int>(dr * 255 + 0.5);
        g = static_cast<int>(dg * 255 + 0.5);
        b = static_cast<int>(db * 255 + 0.5);
      }
      const double opacity = editor->GetOpacity(index);
      const int objNum = editor->CreateReply(index, r, g, b, nullptr, nullptr, opacity);
      if (objNum > 0) {
        reply->objNum = objNum;
        // The new reply is found by its object number, since the index in hand still belongs to
        // its parent.
        const int replyIndex = editor->FindAnnotByRef(objNum);
        if (replyIndex >= 0) {
          // The talk's id becomes the PDF annotation's name, which ties the stored reply to its
          // talk.
          editor->SetAnnotName(replyIndex, CStringA(reply->talkId).GetString());
          const CString date = FormatPdfDate(ParseTimeStamp(reply->tstamp));
          editor->SetAnnotStringW(replyIndex, "CreationDate", date);
          editor->SetAnnotStringW(replyIndex, "M", date);
        }
      }
    }
    editor->UnlockPage();
  }
  HTREEITEM item = m_tree.InsertItem(GetReplyItemText(reply), 0, 0, selectedItem, TVI_LAST);
  if (item) {
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(reply));
    m_tree.Expand(selectedItem, TVE_EXPAND);
    m_tree.SelectItem(item);
    // Posted, so the note opens after this handler has returned, when the new item is selected and
    // m_ready is 1 again.
    PostMessage(WM_COMMAND, kCmdOpenReply, 0);
  }
  m_ready = 1;
  talks->modified = TRUE;
  if (manager) manager->SetModified(true);
}

// Works on replies alone; a talk without a parent is an annotation and goes through OnDeleteAnnot.
void CAnnotationViewEx::OnDeleteReply() {
  CTalk* reply = SelectedTalk();
  HTREEITEM item = m_tree.GetSelectedItem();
  CTalkClient* talks = TalkClient();
  if (!BookOpen() || !reply || !reply->parent || !talks || !item) return;
  CloseNoteWindow();
  m_ready = 0;
  CTalk* top = reply;
  for (int guard = 0; top->parent && guard < 1 << 20; ++guard) top = top->parent;
  CTavroAnnotManager* manager = Manager();
  CTavroAnnotation* annot = manager ? manager->AddFromTalk(top) : nullptr;
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(m_pBook->annotEditor);
  if (annot && editor && editor->LockPage(annot->page) != -1) {
    // The PDF object goes first, because its number is read from the talk that is deleted below.
    const int index = reply->objNum > 0 ? editor->FindAnnotByRef(reply->objNum) : -1;
    if (index >= 0) editor->DeleteAnnot(index);
    editor->UnlockPage();
  }
  // The tree item is removed before its talk, so at no moment does an item point at a deleted
  // talk. The reply pointer must not be used after DeleteTalk.
  m_tree.DeleteItem(item);
  talks->DeleteTalk(reply);
  m_ready = 1;
  talks->modified = TRUE;
  if (manager) manager->SetModified(true);
}

void CAnnotationViewEx::OnProperties() {
  CTalk* talk = SelectedTalk();
  if (!BookOpen() || !talk || talk->parent || !Manager()) return;
  CTavroAnnotation* annot = Manager()->AddFromTalk(talk);
  if (!annot) return;
  CloseNoteWindow();
  // The view is told to select the annotation first, and the command is posted afterwards, so that
  // it acts on this annotation and not on an earlier selection.
  SendToView(kBookAnnotsChanged, static_cast<LPARAM>(noticeValue(0x60000000u, Manager()->GetAnnotId(annot))));
  PostMessage(kRouteCommandMessage, kCmdViewProperties, 0);
}

void CAnnotationViewEx::OnDeleteAnnot() {
  CTalk* talk = SelectedTalk();
  if (!BookOpen() || !talk || talk->parent || !Manager()) return;
  CTavroAnnotation* annot = Manager()->AddFromTalk(talk);
  // An annotation with flag 0x80 cannot be deleted here. OnUpdateDeleteAnnot tests the same flag
  // to disable the command, and the two must stay in agreement.
  if (!annot || (annot->flags & 0x80)) return;
  CloseNoteWindow();
  SendToView(kBookAnnotsChanged, static_cast<LPARAM>(noticeValue(0x60000000u, Manager()->GetAnnotId(annot))));
  PostMessage(kRouteCommandMessage, kCmdViewDelete, 0);
}

LRESULT CAnnotationViewEx::OnRouteCommand(WPARAM command, LPARAM) {
  // Enters the routing at OnCmdMsg, which tries the page view's window before the panel.
  return OnCmdMsg(static_cast<UINT>(command), CN_COMMAND, nullptr, nullptr);
}

void CAnnotationViewEx::OnToggleTools() {
  m_toolsShown = !m_toolsShown;
  ArrangeToolButtons(m_toolsShown);
}

void CAnnotationViewEx::OnUpdateOpenNote(CCmdUI* ui) { ui->Enable(SelectedTalk() != nullptr); }
void CAnnotationViewEx::OnUpdateCloseNote(CCmdUI* ui) { ui->Enable(m_pNote != nullptr); }
void CAnnotationViewEx::OnUpdateAddReply(CCmdUI* ui) { ui->Enable(BookOpen() && SelectedTalk()); }
void CAnnotationViewEx::OnUpdateDeleteReply(CCmdUI* ui) {
  CTalk* talk = SelectedTalk();
  ui->Enable(BookOpen() && talk && talk->parent);
}
void CAnnotationViewEx::OnUpdateProperties(CCmdUI* ui) {
  CTalk* talk = SelectedTalk();
  ui->Enable(BookOpen() && talk && !talk->parent);
}
void CAnnotationViewEx::OnUpdateDeleteAnnot(CCmdUI* ui) {
  CTalk* talk = SelectedTalk();
  CTavroAnnotation* annot =
      BookOpen() && talk && !talk->parent && Manager() ? Manager()->AddFromTalk(talk) : nullptr;
  ui->Enable(annot && !(annot->flags & 0x80));
}
void CAnnotationViewEx::OnUpdateTalkEnabled(CCmdUI* ui) {
  CTalkClient* talks = TalkClient();
  ui->Enable(talks && talks->IsEnabled());
}

void CAnnotationViewEx::OnTreeDblClick(NMHDR*, LRESULT* result) {
  // The reply command and the note command share OnOpenNote, so this opens the note of a top-level
  // annotation as well.
  PostMessage(WM_COMMAND, kCmdOpenReply, 0);
  if (result) *result = 0;
}

void CAnnotationViewEx::OnTreeClick(NMHDR*, LRESULT* result) {
  SendToView(kBookAnnotsChanged, static_cast<LPARAM>(0x60FFFFFFu));
  CloseNoteWindow();
  // The click notification carries no position, so the cursor is read and converted to the tree's
  // coordinates.
  POINT at;
  ::GetCursorPos(&at);
  m_tree.ScreenToClient(&at);
  UINT flags = 0;
  HTREEITEM hit = m_tree.HitTest(CPoint(at.x, at.y), &flags);
  // A hit on the expand button or beside the text selects nothing. The notice is posted so that
  // ShowSelectedAnnot runs after the tree has finished with the click.
  if (hit && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)))
    PostMessage(kBookNotifyMessage, kBookAnnotsChanged, static_cast<LPARAM>(0xB0FFFFFFu));
  if (result) *result = 0;
}

void CAnnotationViewEx::OnTreeKillFocus(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
}

// Compares pointers without reading through them, so an item whose talk is gone does no harm. The
// roots are tried first, then everything below them; null when no item carries the talk.
HTREEITEM CAnnotationViewEx::FindItemByData(CTalk* talk) {
  if (!talk || !m_tree.GetSafeHwnd()) return nullptr;
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root))
    if (reinterpret_cast<CTalk*>(m_tree.GetItemData(root)) == talk) return root;
  // Depth first below each root, an item before its children, walked without recursion.
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
    std::vector<HTREEITEM> stack;
    for (HTREEITEM child = m_tree.GetChildItem(root); child; child = m_tree.GetNextSiblingItem(child))
      stack.push_back(child);
    // The stack gives out its last entry first, so children are put on it in reverse. With
    // children A and B, and A1 below A, the visit runs A, A1, B.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
      HTREEITEM item = stack.back();
      stack.pop_back();
      if (reinterpret_cast<CTalk*>(m_tree.GetItemData(item)) == talk) return item;
      std::vector<HTREEITEM> children;
      for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
        children.push_back(child);
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
  }
  return nullptr;
}

void CAnnotationViewEx::RefreshItemText(CTalk* talk, CTavroAnnotation* annot, HTREEITEM item) {
  if (!item) return;
  // Down the subtree without recursion: the item itself, then every child with a talk as a reply.
  std::vector<std::pair<HTREEITEM, CTalk*>> stack{{item, talk}};
  bool first = true;
  while (!stack.empty()) {
    auto [current, currentTalk] = stack.back();
    stack.pop_back();
    // The first round takes the annotation's caption and value; later rounds, or a call without an
    // annotation, take the reply text.
    const CString text =
        first && annot ? GetAnnotItemText(currentTalk, annot) : GetReplyItemText(currentTalk);
    first = false;
    m_tree.SetItemText(current, text);
    SetItemHeight(current, text);
    // A child whose talk is no longer live is passed over together with everything below it, since
    // its text could not be read.
    for (HTREEITEM child = m_tree.GetChildItem(current); child; child = m_tree.GetNextSiblingItem(child))
      if (CTalk* childTalk = reinterpret_cast<CTalk*>(m_tree.GetItemData(child)); IsLiveTalk(childTalk))
        stack.push_back({child, childTalk});
  }
}

void CAnnotationViewEx::InsertAnnotItem(CTavroAnnotation* annot) {
  // An annotation that is already listed is left alone, so a repeated notice does not create a
  // second item.
  if (!GetSafeHwnd() || !annot || m_annotItems.count(annot)) return;
  const CString label = ShownGroupLabel(annot, GetGroupText(annot));
  HTREEITEM group = nullptr;
  // Looked up by the shown label, the key under which BuildAnnotationTree stored the group.
  auto found = m_groupItems.find(label);
  if (found != m_groupItems.end()) group = found->second;
  if (!group) {
    const int image = groupImage(m_nSortMode, annotItemImage(annot->type, m_defaultImage));
    group = m_tree.InsertItem(label, image, image, TVI_ROOT, TVI_SORT);
    if (!group) return;
    m_groupItems[label] = group;
  }
  AddAnnotItemTo(group, annot, false);
  m_tree.Expand(group, TVE_EXPAND);
  // The tree is built again in the mode's order: its final form is always a full build's.
  OnSort(static_cast<UINT>(33160 + m_nSortMode));
}

void CAnnotationViewEx::RemoveAnnotItem(CTavroAnnotation* annot) {
  if (!GetSafeHwnd() || !annot) return;
  auto found = m_annotItems.find(annot);
  if (found == m_annotItems.end()) return;
  HTREEITEM item = found->second;
  // The parent has to be read before the item is deleted, since the handle is invalid afterwards.
  HTREEITEM group = m_tree.GetParentItem(item);
  m_tree.DeleteItem(item);
  m_annotItems.erase(found);
  // A group that has lost its last item is removed too. Its key is worked out again from the
  // annotation, so the annotation must still be readable at this point.
  if (group && !m_tree.GetChildItem(group)) {
    m_tree.DeleteItem(group);
    m_groupItems.erase(ShownGroupLabel(annot, GetGroupText(annot)));
  }
}

// Passes the tree's selection on to the page view. It does nothing while the tree is changing or
// hidden; a selected group node has neither a talk nor an entry in m_annotItems and ends it as
// well.
void CAnnotationViewEx::ShowSelectedAnnot() {
  CloseNoteWindow();
  if (m_ready != 1 || !IsWindowVisible() || !BookOpen() || !HasServices()) return;
  CTalk* talk = SelectedTalk();
  CTavroAnnotation* annot = talk ? Manager()->AddFromTalk(talk) : nullptr;
  if (!talk) {
    // An annotation without a talk is shown all the same: its item is known to the panel.
    HTREEITEM selected = m_tree.GetSelectedItem();
    for (const auto& [listed, item] : m_annotItems)
      if (item == selected) annot = listed;
    if (!annot) return;
  }
  // Without an annotation the id is -1, which noticeValue stores as 0xFFFFFF, the same notice that
  // a click on the panel's background sends.
  const int id = annot ? Manager()->GetAnnotId(annot) : -1;
  PostToView(kBookAnnotsChanged, static_cast<LPARAM>(noticeValue(0x60000000u, id)));
}

// Brings the tree's selection and texts in line with a notice about one annotation. The caller
// must have checked HasServices, because Manager() is used here without a test.
void CAnnotationViewEx::CommonStep(uint32_t flags, int id, LPARAM value) {
  if (id < 0) return;
  m_ready = 0;
  CTavroAnnotation* annot = Manager()->GetAnnot(id, 0);
  if (annot && annot->type == kAnnotTypeRedact) SendToView(52, value);
  CTalk* talk = TalkOf(annot);
  HTREEITEM item = talk ? FindItemByData(talk) : nullptr;
  if (talk && item) {
    if (flags == 0x50000000u) {
      // When the selected item is a reply in the thread of this annotation, the selection stays on
      // the reply; otherwise it moves to the annotation.
      CTalk* selected = SelectedTalk();
      for (int guard = 0; selected && selected->parent && guard < 1 << 20; ++guard)
        selected = selected->parent;
      if (selected != talk) m_tree.SelectItem(item);
    } else if (flags == 0x30000000u) {
      RefreshItemText(talk, annot, item);
      m_tree.SelectItem(item);
    } else if (flags == 0x04000000u) {
      // Refreshes the texts but leaves the selection where it is, unlike the case above.
      RefreshItemText(talk, annot, item);
    } else if (flags == 0x03000000u) {
      m_tree.Expand(item, TVE_EXPAND);
      // The command is posted and so runs after the selection below, which makes the new reply a
      // child of this item.
      PostMessage(WM_COMMAND, kCmdAddReply, 0);
      m_tree.SelectItem(item);
    } else {
      m_tree.SelectItem(item);
    }
  }
  m_ready = 1;
}

// A notice's value packs the kind into the high byte and an annotation id into the low 24 bits:
// 0x10000005 announces annotation 5, 0x10FFFFFF all of them. Kinds that leave the switch by break
// go on to CommonStep.
LRESULT CAnnotationViewEx::OnBookNotify(WPARAM code, LPARAM value) {
  if (!HasServices()) return 0;
  const uint32_t v = static_cast<uint32_t>(value);
  if (code == kBookToolChanged) {
    // For a tool change the whole value is the command of the tool, not a packed notice.
    HighlightToolButton(static_cast<UINT>(value));
    return 1;
  }
  if (code != kBookAnnotsChanged) return 1;
  const uint32_t flags = noticeFlags(v);
  const int id = noticeId(v);
  CTavroAnnotManager* manager = Manager();
  switch (flags) {
    case 0x06000000u:
    case 0x07000000u:
    case 0x08000000u:
    // The panel sends this kind to the view itself, so it is ignored here; acting on it would turn
    // its own selection back on the tree.
    case 0x60000000u:
      return 1;
    case 0x10000000u:
    case 0x20000000u: {
      // A notice about all annotations rebuilds the tree once and is passed on to the view under
      // code 52.
      if (id < 0) {
        SetBook(m_pBook);
        SendToView(52, static_cast<LPARAM>(flags | 0xFFFFFFu));
        return 1;
      }
      CTavroAnnotation* annot = manager->GetAnnot(id, 0);
      if (annot) {
        if (flags == 0x10000000u)
          InsertAnnotItem(annot);
        else
          RemoveAnnotItem(annot);
        // Changes to file attachments are announced to the view as well, under code 50. The id
        // fits into 24 bits, so adding it to the flags does not disturb them.
        if (annot->type == kAnnotTypeFileAttach)
          PostToView(50, static_cast<LPARAM>(flags + static_cast<uint32_t>(id)));
      }
      break;
    }
    case 0x40000000u:
      if (id >= 0)
        if (CTavroAnnotation* annot = manager->GetAnnot(id, 0)) UpdateToolIcon(annot);
      break;
    // The id tells three cases apart: -1 means that loaded annotations have to be taken into the
    // tree, 0 asks for loading to start, as the timer does, and 1 reports that loading is
    // complete.
    case 0xA0000000u: {
      if (id < 0) {
        // Everything the loading added, inserted together and the tree built once.
        std::vector<CTavroAnnotation*> added;
        for (int page = 1; page <= m_pBook->GetPageCount(); ++page)
          for (int i = 0; i < manager->GetAnnotCount(page); ++i) {
            CTavroAnnotation* annot = manager->GetAnnot(i, page);
            // Collected before the rebuild, because afterwards m_annotItems holds the new
            // annotations too and they could no longer be told apart.
            if (Listable(annot) && !m_annotItems.count(annot)) added.push_back(annot);
          }
        if (!added.empty()) SetBook(m_pBook);
        for (CTavroAnnotation* annot : added)
          if (annot->type == kAnnotTypeFileAttach)
            PostToView(50, static_cast<LPARAM>(noticeValue(0x10000000u, manager->GetAnnotId(annot))));
      } else if (id == 0) {
        if (!m_allLoaded && IsWindowVisible() && m_pBook->GetPageCount() > 0)
          m_pBook->RequestLoadAllAnnots(m_pBook->GetPageCount());
      } else if (id == 1) {
        // From now on neither SetBook nor OnShowWindow asks for loading again, until SetBook runs
        // without an open book.
        m_allLoaded = 1;
      }
      Invalidate(TRUE);
      return 1;
    }
    // Posted by a click on an item. The keyboard focus then moves to the page view, so the next
    // keys act on the page and not on the tree.
    case 0xB0000000u: {
      ShowSelectedAnnot();
      if (HWND viewWindow = m_pBook->GetViewWindow()) ::SetFocus(viewWindow);
      return 1;
    }
    default:
      break;
  }
  // After an insertion this selects the new item; after a removal no item carries the talk any
  // more and the tree stays as it is.
  CommonStep(flags, id, value);
  return 1;
}
