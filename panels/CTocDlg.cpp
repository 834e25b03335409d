/*
 * Shows the table of contents that config.xml gives for the open document as a tree in a modeless
 * popup, and turns the book's page when an entry's label is clicked. OnInitDialog prepares the
 * font, pictures and marks, then FillTree parses the file, hands its nodes to the rules functions
 * through XmlTocTree and inserts the resulting items. Each item's data word travels with its tree
 * item: the click handler takes the page from it, custom draw the mark flags. The dialog deletes
 * itself once its window is gone, so it has to live on the heap.
 */
#include "panels/CTocDlg.h"

#include <msxml2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "layers/GoToPageByText.h"
#include "panels/PanelsResource.h"
#include "panels/TocRules.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDataExchange.h"
#include "services/files/FileUtils.h"
#include "services/xml/CXMLDoc.h"
#include "shell/AppFolders.h"

IMPLEMENT_DYNAMIC(CTocTreeCtrl, CTreeCtrl)

namespace {

const COLORREF kTextColour = RGB(70, 70, 70);
const COLORREF kHotColour = RGB(0, 125, 197);
// DrawBadge fills the corners with this colour and TransparentBlt leaves it out when the mark is
// painted, so both have to use the same value.
const COLORREF kMarkTransparent = RGB(0, 255, 0);

// config.xml as the entry walk reads it, over the parser's nodes; the nodes handed out stay
// referenced until the walk is over.
class XmlTocTree : public kv::panels::TocTree {
public:
  ~XmlTocTree() override {
    for (IXMLDOMNode* node : held) node->Release();
  }
  // Takes over the caller's reference without an AddRef and hands the pointer out as an opaque
  // handle. Null becomes 0, the handle for "no node".
  uintptr_t Hold(IXMLDOMNode* node) {
    if (!node) return 0;
    held.push_back(node);
    return reinterpret_cast<uintptr_t>(node);
  }
  uintptr_t FirstChild(uintptr_t node) override {
    IXMLDOMNode* child = nullptr;
    // A node without children answers S_FALSE, which is no failure; child is then null and Hold
    // turns it into 0.
    if (FAILED(Node(node)->get_firstChild(&child))) return 0;
    return Hold(child);
  }
  uintptr_t NextSibling(uintptr_t node) override {
    IXMLDOMNode* next = nullptr;
    if (FAILED(Node(node)->get_nextSibling(&next))) return 0;
    return Hold(next);
  }
  std::wstring Name(uintptr_t node) override {
    DOMNodeType type = NODE_INVALID;
    // Text and comment nodes answer an empty name, so they cannot match an element's name.
    if (FAILED(Node(node)->get_nodeType(&type)) || type != NODE_ELEMENT) return {};
    BSTR name = nullptr;
    std::wstring text;
    if (SUCCEEDED(Node(node)->get_nodeName(&name)) && name) text = name;
    SysFreeString(name);
    return text;
  }
  std::optional<std::wstring> Attribute(uintptr_t node, const wchar_t* name) override {
    IXMLDOMElement* element = nullptr;
    // Only elements support this interface, so other nodes answer nullopt.
    if (FAILED(Node(node)->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) ||
        !element)
      return std::nullopt;
    VARIANT value;
    VariantInit(&value);
    BSTR key = SysAllocString(name);
    std::optional<std::wstring> text;
    // A missing attribute comes back with a success code and VT_NULL, so the type test tells it
    // from one that is present but empty.
    if (SUCCEEDED(element->getAttribute(key, &value)) && value.vt == VT_BSTR)
      text = value.bstrVal ? value.bstrVal : L"";
    VariantClear(&value);
    SysFreeString(key);
    element->Release();
    return text;
  }

private:
  // The handle is the pointer itself and the methods dereference it untested, so 0 must not be
  // passed to them.
  static IXMLDOMNode* Node(uintptr_t node) { return reinterpret_cast<IXMLDOMNode*>(node); }
  std::vector<IXMLDOMNode*> held;
};

// What config.xml may weigh before it is parsed at all.
const LONGLONG kMaxConfigBytes = 16LL * 1024 * 1024;

// True only when the whole file was read. On false, bytes may already have been resized, so its
// content counts for nothing.
bool ReadConfigBytes(const CString& path, std::string* bytes) {
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  // The upper bound also keeps the casts to size_t and DWORD lossless; the lower one guarantees
  // that (*bytes)[0] exists.
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxConfigBytes;
  if (ok) {
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = ::ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
         read == bytes->size();
  }
  ::CloseHandle(file);
  return ok;
}

// The root "dorvan" of the content folder's config.xml, or null (released by the caller with doc).
IXMLDOMElement* LoadConfigRoot(CXMLDoc& xml, CPDFBook* book, IXMLDOMDocument** doc) {
  *doc = nullptr;
  const CString folder = GetContentFolder(book);
  // Without this test the path would become \config.xml, at the root of the current drive.
  if (folder.IsEmpty()) return nullptr;
  // The file is a textbook's: read whole (within a bound) and parsed as untrusted text, so that a
  // document type or an entity fetches nothing, and EUC-KR is read by its code page.
  std::string bytes;
  if (!ReadConfigBytes(folder + L"\\config.xml", &bytes)) return nullptr;
  *doc = xml.LoadBuffer(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  if (!*doc) return nullptr;
  IXMLDOMElement* root = nullptr;
  // From here on a null answer can leave *doc set, so callers test and release doc separately from
  // the root.
  if (FAILED((*doc)->get_documentElement(&root)) || !root) return nullptr;
  BSTR name = nullptr;
  const bool dorvan = SUCCEEDED(root->get_nodeName(&name)) && name && std::wstring(name) == L"dorvan";
  SysFreeString(name);
  if (!dorvan) {
    root->Release();
    return nullptr;
  }
  return root;
}

// Answers null and a size of {0, 0} when the file cannot be loaded, on which OnInitDialog draws a
// substitute. The caller owns the bitmap.
HBITMAP LoadPicture(LPCWSTR file, SIZE* size) {
  const CString path = GetResourcesFolder() + file;
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  *size = {0, 0};
  if (bitmap) {
    BITMAP info = {};
    ::GetObjectW(bitmap, sizeof(info), &info);
    *size = {info.bmWidth, info.bmHeight};
  }
  return bitmap;
}

// A picture drawn in place of a missing one: a small rounded badge with a letter on the
// transparent green, or the tree's three pictures (closed, open, leaf) on white.
HBITMAP DrawBadge(const wchar_t* text, COLORREF fill, SIZE* size) {
  *size = {18, 14};
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // it would be monochrome too.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size->cx, size->cy);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all = {0, 0, size->cx, size->cy};
  HBRUSH green = ::CreateSolidBrush(kMarkTransparent);
  ::FillRect(dc, &all, green);
  ::DeleteObject(green);
  HBRUSH brush = ::CreateSolidBrush(fill);
  HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  // With NULL_PEN the shape comes out one pixel smaller to the right and bottom, which the + 1 in
  // the RoundRect call makes up for.
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  ::RoundRect(dc, 0, 0, size->cx + 1, size->cy + 1, 5, 5);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(brush);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::DrawTextW(dc, text, -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

HBITMAP DrawTreePictures() {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 48, 16);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all = {0, 0, 48, 16};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  HBRUSH grey = ::CreateSolidBrush(RGB(110, 110, 110));
  HGDIOBJ oldBrush = ::SelectObject(dc, grey);
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  // The strip is three cells of 16 pixels, so a shape's x range decides its image index: 5 to 12
  // lies in cell 0, 19 to 29 in cell 1 (16 to 31), and the dot at 37 to 43 in cell 2 (32 to 47).
  const POINT closed[] = {{5, 3}, {12, 8}, {5, 13}};
  const POINT open[] = {{19, 5}, {29, 5}, {24, 12}};
  ::Polygon(dc, closed, 3);
  ::Polygon(dc, open, 3);
  ::Ellipse(dc, 37, 6, 43, 12);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(grey);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

}  // namespace

CString GetContentFolder(CPDFBook* book) {
  if (!g_strContentFolder.IsEmpty()) {
    // Trims a copy, so the global stays as it was set. The trailing backslashes go because
    // LoadConfigRoot appends its own before the file name.
    CString folder = g_strContentFolder;
    folder.TrimRight(L'\\');
    return folder;
  }
  if (!book) return CString();
  const CString path = book->GetFilePath();
  return kv::panels::ContentFolderOfDocument(static_cast<LPCWSTR>(path)).c_str();
}

CString GetContentSubject(CPDFBook* book) {
  // Stays nullopt when the file or the node is missing, but becomes a string, perhaps empty, when
  // the node exists; ContentSubject can thus tell the two apart.
  std::optional<std::wstring> subject;
  CXMLDoc xml;
  IXMLDOMDocument* doc = nullptr;
  if (IXMLDOMElement* root = LoadConfigRoot(xml, book, &doc)) {
    IXMLDOMNode* node = nullptr;
    BSTR query = SysAllocString(L"subject");
    if (SUCCEEDED(root->selectSingleNode(query, &node)) && node) {
      BSTR text = nullptr;
      if (SUCCEEDED(node->get_text(&text))) subject = text ? text : L"";
      SysFreeString(text);
      node->Release();
    }
    SysFreeString(query);
    root->Release();
  }
  if (doc) doc->Release();
  std::wstring commandLine;
  int count = 0;
  // Index 0 is the program, so the search starts at 1: for reader.exe /p book.pdf it skips /p and
  // takes book.pdf. An empty argument leaves commandLine empty and the loop goes on. One LocalFree
  // releases the array together with its strings.
  if (LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    // The first argument that is no switch names the document.
    for (int i = 1; i < count && commandLine.empty(); ++i)
      if (args[i][0] != L'/' && args[i][0] != L'-') commandLine = args[i];
    ::LocalFree(args);
  }
  return kv::panels::ContentSubject(subject, commandLine).c_str();
}

BEGIN_MESSAGE_MAP(CTocDlg, CModelessDlg)
ON_NOTIFY(NM_CLICK, IDC_TOC_TREE, OnTreeClick)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_TOC_TREE, OnTreeCustomDraw)
ON_NOTIFY(NM_DBLCLK, IDC_TOC_TREE, OnTreeDoubleClick)
ON_WM_SIZE()
END_MESSAGE_MAP()

CTocDlg::CTocDlg(CPDFBook* book) : CModelessDlg(IDD_TOC_DIALOG, nullptr, 1, 255), m_pBook(book) {}

CTocDlg::~CTocDlg() {
  if (m_sample) ::DeleteObject(m_sample);
  if (m_needCopy) ::DeleteObject(m_needCopy);
}

void CTocDlg::DoDataExchange(CDataExchange* pDX) {
  CModelessDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TOC_TREE, m_tree);
}

void CTocDlg::PostNcDestroy() {
  // Copied first, since no member may be read after delete this.
  TocDlgOwner* owner = m_pOwner;
  delete this;
  if (owner) owner->TocDlgGone();
}

// Stretches the tree to the client area's right and bottom edges while its top left corner stays.
// With a client of 300 by 400 and the tree at (10, 40) it becomes 290 by 360; a client smaller
// than the offset gives 0, not a negative size.
void CTocDlg::FitTree() {
  // WM_SIZE can arrive while the dialog is still being created, before the tree is attached.
  if (!m_tree.m_hWnd) return;
  CRect client, tree;
  GetClientRect(&client);
  m_tree.GetWindowRect(&tree);
  ScreenToClient(&tree);
  m_tree.SetWindowPos(nullptr, 0, 0, std::max(0L, client.right - tree.left),
                      std::max(0L, client.bottom - tree.top), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CTocDlg::OnInitDialog() {
  // The base call runs the data exchange that attaches m_tree, so it must come before any use of
  // the tree.
  CModelessDlg::OnInitDialog();
  m_font.CreateFont(18, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                    CLIP_CHARACTER_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"KoPubDotum Bold");
  FitTree();
  COLORREF background = TreeView_GetBkColor(m_tree.m_hWnd);
  // The control answers -1 while it uses the system's window colour, which is then looked up
  // directly.
  if (background == static_cast<COLORREF>(-1)) background = ::GetSysColor(COLOR_WINDOW);
  SetBackgroundColor(background);
  // The control uses the font without owning it, so m_font must live as long as the tree does.
  m_tree.SetFont(&m_font);
  TreeView_SetTextColor(m_tree.m_hWnd, RGB(61, 61, 61));
  TreeView_SetItemHeight(m_tree.m_hWnd, 30);
  TreeView_SetIndent(m_tree.m_hWnd, 15);
  m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
  SIZE size;
  HBITMAP pictures = LoadPicture(L"icon_popup_sub_toc_nor.bmp", &size);
  if (!pictures) pictures = DrawTreePictures();
  // The strip is cut into images of the list's width, 16 pixels, and white becomes transparent.
  // The list keeps its own copy of the pixels, so the bitmap can be deleted right after.
  ImageList_AddMasked(m_images.m_hImageList, pictures, RGB(255, 255, 255));
  ::DeleteObject(pictures);
  m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  m_sample = LoadPicture(L"icon_popup_toc_sample.bmp", &m_sampleSize);
  if (!m_sample) m_sample = DrawBadge(L"S", RGB(240, 140, 20), &m_sampleSize);
  m_needCopy = LoadPicture(L"popup_icon_needcopy.bmp", &m_needCopySize);
  if (!m_needCopy) m_needCopy = DrawBadge(L"C", RGB(150, 150, 150), &m_needCopySize);
  // Comes last because it measures the entries with m_font and relies on the finished tree.
  FillTree();
  return TRUE;
}

void CTocDlg::FillTree() {
  if (!m_tree.m_hWnd || !m_pBook) return;
  // Cleared before the file is read, so a missing or unsuitable config.xml leaves an empty tree
  // and not the entries of an earlier call.
  m_tree.DeleteAllItems();
  const std::wstring name = kv::panels::DocumentFileName(static_cast<LPCWSTR>(m_pBook->GetFilePath()));
  CXMLDoc xml;
  IXMLDOMDocument* doc = nullptr;
  IXMLDOMElement* root = LoadConfigRoot(xml, m_pBook, &doc);
  std::vector<kv::panels::TocItem> items;
  if (root) {
    XmlTocTree tree;
    // Hold takes over one reference and root is released once more below; without this AddRef it
    // would be released twice.
    root->AddRef();
    const uintptr_t start = kv::panels::FindTocListStart(tree, tree.Hold(root), name);
    const CString folder = GetContentFolder(m_pBook);
    // Tells the walk whether anything exists at the chapter's path; a plain file there counts as
    // well.
    items = kv::panels::ReadTocEntries(tree, start, [&](int chapter) {
      const std::wstring path = kv::panels::TocChapterFolder(static_cast<LPCWSTR>(folder), chapter);
      return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    });
    root->Release();
  }
  if (doc) doc->Release();
  if (items.empty()) return;

  // Spares a repaint for each insertion. Any exit added before redrawing is switched on again
  // would leave the tree frozen.
  m_tree.SetRedraw(FALSE);
  std::vector<HTREEITEM> handles;
  handles.reserve(items.size());
  for (const kv::panels::TocItem& item : items) {
    // item.parent is an index into items, so a parent has to be listed before its children: parent
    // 0 means the handle of the first item, a negative one the root.
    const HTREEITEM parent = item.parent < 0 ? TVI_ROOT : handles[static_cast<size_t>(item.parent)];
    const int image = item.hasChildren ? 0 : 2;
    // The handle is stored even when the insertion fails, which keeps handles in step with items;
    // children of a null handle go to the root.
    handles.push_back(m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                        item.label.c_str(), image, image, 0, 0, item.data,
                                        parent ? parent : TVI_ROOT, TVI_LAST));
  }
  m_tree.SetRedraw(TRUE);

  // The widest entry, measured once each with the dialog's font.
  CClientDC dc(this);
  // Text is measured with the font selected into the DC, so m_font has to be in place before the
  // callback runs.
  HGDIOBJ old = ::SelectObject(dc.m_hDC, m_font.m_hObject);
  const int widest = kv::panels::TocWidestEntry(items, [&](const std::wstring& text) {
    SIZE extent = {0, 0};
    ::GetTextExtentPoint32W(dc.m_hDC, text.c_str(), static_cast<int>(text.size()), &extent);
    return static_cast<int>(extent.cx);
  });
  ::SelectObject(dc.m_hDC, old);
  CRect client, treeClient;
  GetClientRect(&client);
  m_tree.GetClientRect(&treeClient);
  const int width = kv::panels::TocWidenedWidth(client.Width(), treeClient.Width(), widest,
                                                ::GetSystemMetrics(SM_CXVSCROLL));
  if (width > 0) {
    CPoint topLeft(0, 0);
    ClientToScreen(&topLeft);
    // The resize sends WM_SIZE, and OnSize then stretches the tree to the new width.
    SetWindowPos(nullptr, topLeft.x, topLeft.y, width, client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// For items with children only: a leaf keeps image 2, so both callers test GetChildItem first.
void CTocDlg::SetExpandImage(HTREEITEM item, bool expanded) {
  const int image = expanded ? 1 : 0;
  m_tree.SetItemImage(item, image, image);
}

void CTocDlg::OnTreeClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // The notification carries no position, so the cursor's is read and converted for the hit test.
  CPoint point;
  ::GetCursorPos(&point);
  m_tree.ScreenToClient(&point);
  UINT flags = 0;
  const HTREEITEM item = m_tree.HitTest(point, &flags);
  if (!item) return;
  const bool open = m_pBook && m_pBook->IsOpen();
  // With an open book the icon toggles the branch, while the label or state icon turns the page.
  // Hits elsewhere on the row do neither.
  if (open && (flags & TVHT_ONITEMICON)) {
    m_tree.Expand(item, TVE_TOGGLE);
  } else if (open && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON))) {
    const int page = kv::panels::TocItemPage(static_cast<uint32_t>(m_tree.GetItemData(item)));
    if (page > 0) {
      CString text;
      text.Format(L"%d", page);
      const int target = GoToPageByText(text, m_pBook);
      if (target > 0) m_pBook->TurnToPage(target);
      CWnd* owner = m_pOwner ? m_pOwner->TocOwnerWindow() : nullptr;
      if (owner && owner->m_hWnd) {
        // Sent, so the frame has dealt with it before the page is pinned; the last command below
        // is posted and waits until this handler has returned.
        if (CWnd* frame = owner->GetParent()) frame->SendMessage(WM_COMMAND, 32801, 0);
      }
      m_pBook->PinCurrentPage();
      if (m_pOwner && !m_pOwner->TocOwnerShowsOnePage()) {
        m_pBook->SetViewMode(1);
        m_pOwner->TocOwnerToolCommand(902);
      }
      if (owner && owner->m_hWnd) owner->PostMessage(WM_COMMAND, 32775, 0);
    }
  }
  // The state is read after the toggle above, so the picture follows the new state.
  if (m_tree.GetChildItem(item))
    SetExpandImage(item, m_tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
}

// A result of 0 lets the control go on to its own toggle; a nonzero one would cancel it and leave
// the picture wrong.
void CTocDlg::OnTreeDoubleClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CPoint point;
  ::GetCursorPos(&point);
  m_tree.ScreenToClient(&point);
  const HTREEITEM item = m_tree.HitTest(point, nullptr);
  // The tree toggles the item after this answer: the picture shows the state to come.
  if (item && m_tree.GetChildItem(item))
    SetExpandImage(item, !(m_tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED));
}

// The hot colour needs both a selected item and the cursor over its text at the moment of the
// call. An item without a visible rectangle gets the normal colour.
COLORREF CTocDlg::TextColour(HTREEITEM item) {
  if (!(m_tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED)) return kTextColour;
  CRect text;
  if (!m_tree.GetItemRect(item, &text, TRUE)) return kTextColour;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  m_tree.ScreenToClient(&cursor);
  return text.PtInRect(cursor) ? kHotColour : kTextColour;
}

void CTocDlg::OnTreeCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(pNMHDR);
  *pResult = 0;
  const HTREEITEM item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
  COLORREF background = TreeView_GetBkColor(m_tree.m_hWnd);
  if (background == static_cast<COLORREF>(-1)) background = ::GetSysColor(COLOR_WINDOW);
  switch (draw->nmcd.dwDrawStage) {
    // Without CDRF_NOTIFYITEMDRAW the item stages below would not be reported.
    case CDDS_PREPAINT:
      *pResult = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      return;
    case CDDS_ITEMPREPAINT:
      if (!::IsRectEmpty(&draw->nmcd.rc) && item) {
        // These colours serve the control's own drawing of the label; the post-paint stage asked
        // for here is where the mark is added.
        draw->clrText = TextColour(item);
        draw->clrTextBk = background;
        *pResult = CDRF_NOTIFYPOSTPAINT;
      }
      return;
    case CDDS_ITEMPOSTPAINT: {
      if (!item) return;
      const uint32_t data = static_cast<uint32_t>(draw->nmcd.lItemlParam);
      HBITMAP mark = nullptr;
      SIZE size = {0, 0};
      // Tested first, so an entry with both flags shows only the sample mark.
      if (data & kv::panels::kTocSampleFlag) {
        mark = m_sample;
        size = m_sampleSize;
      } else if (data & kv::panels::kTocNeedsCopyFlag) {
        mark = m_needCopy;
        size = m_needCopySize;
      }
      CRect text;
      if (!mark || !m_tree.GetItemRect(item, &text, TRUE) || text.IsRectEmpty()) return;
      HDC dc = draw->nmcd.hdc;
      const COLORREF colour = TextColour(item);
      CRect client;
      m_tree.GetClientRect(&client);
      // Makes room when label and mark do not both fit. With client.right 200, a mark 18 wide and
      // text.right 185, 208 exceeds 200, so the text is cut at 177 and the mark spans 180 to 198.
      if (client.right < text.right + size.cx + 5) {
        // The control has already painted the full label, so it is wiped before the shortened one
        // is drawn.
        HBRUSH brush = ::CreateSolidBrush(background);
        ::FillRect(dc, &text, brush);
        text.right = client.right - size.cx - 5;
        ::FillRect(dc, &text, brush);
        ::DeleteObject(brush);
        const CString label = m_tree.GetItemText(item);
        HGDIOBJ oldFont = ::SelectObject(dc, m_font.m_hObject);
        ::SetTextColor(dc, colour);
        ::SetBkMode(dc, TRANSPARENT);
        RECT r = text;
        ::DrawTextW(dc, label, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        ::SelectObject(dc, oldFont);
      }
      HDC source = ::CreateCompatibleDC(dc);
      // A bitmap can be selected into only one DC at a time, so the mark is taken out again before
      // the next item needs it.
      HGDIOBJ old = ::SelectObject(source, mark);
      ::TransparentBlt(dc, text.right + 3, text.top + (text.Height() - size.cy) / 2, size.cx, size.cy, source,
                       0, 0, size.cx, size.cy, kMarkTransparent);
      ::SelectObject(source, old);
      ::DeleteDC(source);
      return;
    }
    default:
      return;
  }
}

void CTocDlg::OnSize(UINT type, int cx, int cy) {
  CModelessDlg::OnSize(type, cx, cy);
  FitTree();
}
