/*
 * Paints a scrolling grid of cards from numbered JPEG files and turns mouse, wheel and Enter input
 * into page choices. RecalcLayout stores the columns, rows and offset, and Grid hands them to both
 * drawing and hit testing, so the two agree. A paint runs from OnDraw through DrawCards to
 * CardPictureCache, which decodes a file once and keeps it at card size too; badges and labels go
 * on top. The paint also records the picture boxes that mouse presses are tested against. A
 * one-second timer makes the cache forget failed files and repeats a paint that could not finish.
 */
#include "panels/CThumbnailListCtrlLibraryEx.h"

#include <cstdio>
#include <cwchar>

#include "book/CPDFBook.h"
#include "book/output/ImageRules.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "panels/CMemoryDC.h"
#include "platform/mfc/base/AfxApp.h"
#include "panels/ThumbnailRects.h"
#include "platform/mfc/gdi/CPen.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CRectTracker.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "shell/AppGlobals.h"

using kv::panels::CardGrid;
using kv::panels::ThumbRect;
using kv::panels::ToCRect;
using kv::panels::ToThumbRect;

namespace {

// 119 is 0x77, the same grey that CardPictureCache::Scaled clears its bitmaps to before drawing.
// Change both together, or the blended picture edges show a rim of the old colour.
constexpr COLORREF kBackground = RGB(119, 119, 119);
constexpr COLORREF kFrameColour = RGB(191, 215, 48);
// The top byte is the alpha: 0xC8 is 200 of 255, so about a fifth of the picture shows through the
// badge.
constexpr Gdiplus::ARGB kBadgeColour = 0xC8414141;

// The file's JPEG frame header, read from its first segments only.
bool ReadFrameOf(const CString& path, kv::book::JpegFrame* frame, long long* fileSize) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  // The size is found by seeking to the end, so the position must go back to the start before the
  // header is parsed.
  _fseeki64(f, 0, SEEK_END);
  *fileSize = _ftelli64(f);
  _fseeki64(f, 0, SEEK_SET);
  // The callback returns what fread got, which is fewer than n bytes at the end of the file.
  const bool ok =
      kv::book::ReadJpegFrame([&](unsigned char* buffer, size_t n) { return fread(buffer, 1, n, f); }, frame);
  fclose(f);
  return ok;
}

void SetSpeedModes(GpGraphics* g) {
  gdip::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeHighSpeed);
  gdip::GdipSetInterpolationMode(g, Gdiplus::InterpolationModeLowQuality);
  gdip::GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHalf);
}

}  // namespace

// --- CardPictureCache ---

GpBitmap* CardPictureCache::Decode(const CString& path, size_t* bytes) {
  *bytes = 0;
  kv::book::JpegFrame frame;
  long long fileSize = 0;
  // The header is checked before GDI+ opens the file, so a damaged or oversized picture costs a
  // short read and no decoding.
  if (!ReadFrameOf(path, &frame, &fileSize)) return nullptr;
  // The product is taken in 64 bits: JPEG sides reach 65535, and 65535 x 65535 does not fit an
  // int. The limit is 16,777,216 pixels, so 8192 x 2048 still passes and 5000 x 4000 is refused.
  if (frame.width <= 0 || frame.height <= 0 || (long long)frame.width * frame.height > kMaxCardPixels ||
      !kv::book::JpegFrameFitsFile(frame, fileSize))
    return nullptr;
  // Counts attempts that passed the header checks, including those GDI+ then fails to open or
  // copy.
  ++m_decodes;
  GpBitmap* file = nullptr;
  if (gdip::GdipCreateBitmapFromFile(path, &file) != Gdiplus::Ok || !file) return nullptr;
  // The size is asked again from GDI+ and held to the same limit, because the copy is allocated
  // from these numbers and not from the header's.
  UINT width = 0, height = 0;
  gdip::GdipGetImageWidth(file, &width);
  gdip::GdipGetImageHeight(file, &height);
  GpBitmap* copy = nullptr;
  // The decoded pixels, copied one to one, so that the file is let go and a draw starts from
  // decoded pixels.
  if (width > 0 && height > 0 && (long long)width * height <= kMaxCardPixels &&
      gdip::GdipCreateBitmapFromScan0(int(width), int(height), 0, PixelFormat32bppPARGB, nullptr, &copy) ==
          Gdiplus::Ok &&
      copy) {
    GpGraphics* g = nullptr;
    bool drawn = false;
    if (gdip::GdipGetImageGraphicsContext(copy, &g) == Gdiplus::Ok && g) {
      // Source copy replaces the new bitmap's pixels instead of blending with them. Equal source
      // and target rectangles in pixels keep the file's DPI from scaling the picture.
      gdip::GdipSetCompositingMode(g, Gdiplus::CompositingModeSourceCopy);
      gdip::GdipSetInterpolationMode(g, Gdiplus::InterpolationModeNearestNeighbor);
      gdip::GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHalf);
      drawn =
          gdip::GdipDrawImageRectRectI(g, file, 0, 0, int(width), int(height), 0, 0, int(width), int(height),
                                       Gdiplus::UnitPixel, nullptr, nullptr, nullptr) == Gdiplus::Ok;
      gdip::GdipDeleteGraphics(g);
    }
    // A copy that was not drawn would show as an empty card, so it is dropped and the file counts
    // as having no picture.
    if (!drawn) {
      gdip::GdipDisposeImage(copy);
      copy = nullptr;
    }
  }
  gdip::GdipDisposeImage(file);
  // Four bytes a pixel: a 1000 x 1400 picture counts 5,600,000 bytes, so the default budget of 96
  // MiB holds 17 of them before any scaled copies.
  if (copy) *bytes = size_t(width) * height * 4;
  return copy;
}

// Looks the path up, decodes on a miss and makes the entry the most recent. A failed decode is
// stored as well, with a null bitmap and zero bytes, so that repaints do not open the file again.
GpBitmap* CardPictureCache::Get(const CString& path) {
  auto it = m_entries.find(path);
  if (it != m_entries.end()) {
    // splice moves the list node without copying it, so the iterator kept in the entry stays
    // valid.
    m_uses.splice(m_uses.begin(), m_uses, it->second.use);
    return it->second.bitmap;
  }
  Entry entry;
  entry.bitmap = Decode(path, &entry.bytes);
  // The path goes into the use list first, because the entry must hold the iterator of its own
  // node. Being at the front also keeps it out of the Evict below.
  m_uses.push_front(path);
  entry.use = m_uses.begin();
  GpBitmap* bitmap = entry.bitmap;
  m_bytes += entry.bytes;
  m_entries.emplace(path, entry);
  Evict();
  // A picture larger than the whole budget is drawn once and let go at the next call.
  auto kept = m_entries.find(path);
  return kept != m_entries.end() ? kept->second.bitmap : bitmap;
}

// Keeps one scaled bitmap per picture, beside the decoded one. The same size again returns it at
// once; another size replaces it. The cache owns the handle, so callers must not delete it.
HBITMAP CardPictureCache::Scaled(const CString& path, int width, int height) {
  if (width <= 0 || height <= 0 || (long long)width * height > kMaxCardPixels) return nullptr;
  GpBitmap* picture = Get(path);
  // Get has just moved this entry to the front. The map reference taken from it stays good until
  // the entry is erased, which only the Evict at the end could do.
  auto it = m_entries.find(path);
  if (!picture || it == m_entries.end()) return nullptr;
  Entry& entry = it->second;
  if (entry.scaled && entry.scaledWidth == width && entry.scaledHeight == height) return entry.scaled;
  const size_t bytes = size_t(width) * height * 4;
  if (entry.scaled) {
    // The old bitmap's share leaves both the entry's count and the total before the new one is
    // made. If a later step fails, the entry then counts its decoded picture alone and the sums
    // still match.
    const size_t old = size_t(entry.scaledWidth) * entry.scaledHeight * 4;
    ::DeleteObject(entry.scaled);
    entry.scaled = nullptr;
    entry.bytes -= old;
    m_bytes -= old;
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so its first row in memory is the top one, as the
  // positive stride given to GDI+ expects.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) {
    if (dib) ::DeleteObject(dib);
    return nullptr;
  }
  // The card drawn into its box's pixels as a paint draws it into the window.
  GpBitmap* target = nullptr;
  bool drawn = false;
  // At 32 bits a pixel rows need no padding, so the stride is width * 4. The GDI+ bitmap only
  // wraps the DIB's memory, so it must be disposed of before the DIB can be deleted.
  if (gdip::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppRGB, static_cast<BYTE*>(bits),
                                      &target) == Gdiplus::Ok &&
      target) {
    GpGraphics* g = nullptr;
    if (gdip::GdipGetImageGraphicsContext(target, &g) == Gdiplus::Ok && g) {
      // Over the strip's background, as a paint draws it: the edges blend with it.
      gdip::GdipGraphicsClear(g, 0xFF000000 | 0x777777);
      SetSpeedModes(g);
      drawn = gdip::GdipDrawImageRectI(g, picture, 0, 0, width, height) == Gdiplus::Ok;
      gdip::GdipDeleteGraphics(g);
    }
    gdip::GdipDisposeImage(target);
  }
  if (!drawn) {
    ::DeleteObject(dib);
    return nullptr;
  }
  // From here the entry owns the DIB. A 200 x 280 card adds 224,000 bytes, which may push out the
  // least recently used pictures.
  entry.scaled = dib;
  entry.scaledWidth = width;
  entry.scaledHeight = height;
  entry.bytes += bytes;
  m_bytes += bytes;
  Evict();
  auto kept = m_entries.find(path);
  return kept != m_entries.end() ? kept->second.scaled : nullptr;
}

// Frees the handles but leaves the byte counts alone: Evict still needs entry.bytes afterwards,
// and Clear sets the total to zero itself.
void CardPictureCache::Release(Entry& entry) {
  if (entry.bitmap) gdip::GdipDisposeImage(entry.bitmap);
  if (entry.scaled) ::DeleteObject(entry.scaled);
  entry.bitmap = nullptr;
  entry.scaled = nullptr;
}

void CardPictureCache::Evict() {
  // The newest entry stays even past the budget: the caller draws it now.
  while (m_bytes > m_budget && m_uses.size() > 1) {
    // The entry is found through the path in the list's last node, so the lookup has to come
    // before pop_back destroys that path.
    auto it = m_entries.find(m_uses.back());
    m_uses.pop_back();
    if (it == m_entries.end()) continue;
    Release(it->second);
    m_bytes -= it->second.bytes;
    m_entries.erase(it);
  }
}

// Every bitmap handed out by Get or Scaled is invalid after this.
void CardPictureCache::Clear() {
  for (auto& e : m_entries) Release(e.second);
  m_entries.clear();
  m_uses.clear();
  m_bytes = 0;
}

// Entries without a picture hold zero bytes and no scaled bitmap, since Scaled gives up on them
// early, so the total needs no correction. The list node is erased first, while the entry still
// holds its iterator.
void CardPictureCache::ForgetMissing() {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->second.bitmap) {
      ++it;
      continue;
    }
    m_uses.erase(it->second.use);
    it = m_entries.erase(it);
  }
}

// A smaller budget takes effect at once, though the most recent entry stays even if it alone is
// larger.
void CardPictureCache::SetBudget(size_t bytes) {
  m_budget = bytes;
  Evict();
}

// --- CThumbnailListCtrlLibraryEx ---

IMPLEMENT_DYNAMIC(CThumbnailListCtrlLibraryEx, CScrollView)

BEGIN_MESSAGE_MAP(CThumbnailListCtrlLibraryEx, CScrollView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOUSEACTIVATE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_VSCROLL()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CThumbnailListCtrlLibraryEx::CThumbnailListCtrlLibraryEx() {
  // The cell size has to be set here: SetCellSize returns early when asked for the default size in
  // portrait and would leave it at zero.
  kv::panels::cardCellSize(m_imageSize, false, &m_cellWidth, &m_cellHeight);
  m_background.CreateSolidBrush(kBackground);
  // One trailing backslash is removed before the subfolder is joined, so a content folder given
  // with or without it leads to the same path.
  CString folder = gContentFolder;
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == L'\\') folder.Delete(folder.GetLength() - 1);
  m_imageFolder = folder + L"\\thumbnail\\";
}

CThumbnailListCtrlLibraryEx::~CThumbnailListCtrlLibraryEx() = default;

// Adds the backslash that the path formatting relies on. An empty folder stays empty, which makes
// the picture names relative to the current directory.
void CThumbnailListCtrlLibraryEx::SetImageFolder(const CString& folder) {
  m_imageFolder = folder;
  if (!m_imageFolder.IsEmpty() && m_imageFolder[m_imageFolder.GetLength() - 1] != L'\\')
    m_imageFolder += L'\\';
  m_pictures.Clear();
  if (GetSafeHwnd()) Invalidate(TRUE);
}

BOOL CThumbnailListCtrlLibraryEx::PreCreateWindow(CREATESTRUCTW& cs) {
  // A class of its own: double clicks, and the strip's grey as the class background without
  // changing the standard view class that other views share.
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                       static_cast<HBRUSH>(m_background.GetSafeHandle()));
  return CScrollView::PreCreateWindow(cs);
}

int CThumbnailListCtrlLibraryEx::OnCreate(LPCREATESTRUCT lpcs) {
  if (CScrollView::OnCreate(lpcs) == -1) return -1;
  // Placeholder extents: RecalcLayout sets the real ones, but does nothing until there is a book
  // with pages.
  SetScrollSizes(MM_TEXT, CSize(100, 100));
  SetTimer(kRepaintTimer, 1000);
  SetFocus();
  return 0;
}

BOOL CThumbnailListCtrlLibraryEx::DestroyWindow() {
  // The timer belongs to the window, so it is stopped while the handle still exists. The object
  // and its cached pictures outlive the window.
  if (GetSafeHwnd()) KillTimer(kRepaintTimer);
  m_imageBoxes.clear();
  return CScrollView::DestroyWindow();
}

bool CThumbnailListCtrlLibraryEx::HasPages() const { return m_pBook && m_pBook->GetPageCount() > 0; }

// A snapshot for the layout rules. The page count is read from the book each time, while columns,
// rows and offset date from the last RecalcLayout.
CardGrid CThumbnailListCtrlLibraryEx::Grid() const {
  CardGrid g;
  g.cellWidth = m_cellWidth;
  g.cellHeight = m_cellHeight;
  g.columns = m_columns;
  g.rows = m_rows;
  g.pageCount = m_pBook ? m_pBook->GetPageCount() : 0;
  g.offset = m_horizontalOffset;
  g.landscape = m_bLandscape != FALSE;
  return g;
}

int CThumbnailListCtrlLibraryEx::SetCellSize(int size, BOOL landscape) {
  // Both sides are reduced to true or false first, so two different nonzero BOOL values do not
  // count as a change of orientation.
  const bool orientationChanged = (landscape != FALSE) != (m_bLandscape != FALSE);
  m_bLandscape = landscape ? TRUE : FALSE;
  size = kv::panels::clampThumbnailSize(size);
  if (size == m_imageSize && !orientationChanged) return size;
  m_imageSize = size;
  kv::panels::cardCellSize(size, m_bLandscape != FALSE, &m_cellWidth, &m_cellHeight);
  // Without a book or a window only the values are stored; SetBook or OnSize lays the grid out
  // later.
  if (m_pBook && GetSafeHwnd()) {
    RecalcLayout();
    Invalidate(TRUE);
  }
  return size;
}

void CThumbnailListCtrlLibraryEx::SetBook(CPDFBook* book) {
  if (!book) return;
  // Setting the same book again keeps its decoded pictures.
  if (book != m_pBook) m_pictures.Clear();
  m_pBook = book;
  if (!HasPages() || !GetSafeHwnd()) return;
  m_markedPage = 0;
  m_selection.clear();
  // The layout comes before the scroll, so that the move to the top works on the new book's
  // extents.
  RecalcLayout();
  ScrollToPosition(CPoint(0, 0));
  Invalidate(TRUE);
}

void CThumbnailListCtrlLibraryEx::RecalcLayout() {
  if (!HasPages() || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const kv::panels::CardLayout l =
      kv::panels::layoutCards(client.Width(), client.Height(), m_cellWidth, m_cellHeight,
                              m_pBook->GetPageCount(), m_bMultiColumn != FALSE, m_bLandscape != FALSE);
  m_columns = l.columns;
  m_rows = l.rows;
  m_horizontalOffset = l.offset;
  // A zero page or line height from the layout means no step of its own, and sizeDefault leaves
  // the choice to the scroll view.
  const CSize page = l.scroll.pageHeight > 0 ? CSize(l.scroll.pageWidth, l.scroll.pageHeight) : sizeDefault;
  const CSize line = l.scroll.lineHeight > 0 ? CSize(l.scroll.lineWidth, l.scroll.lineHeight) : sizeDefault;
  SetScrollSizes(MM_TEXT, CSize(l.scroll.totalWidth, l.scroll.totalHeight), page, line);
}

CRect CThumbnailListCtrlLibraryEx::GetCellRect(int page) const {
  return ToCRect(kv::panels::cardCellRect(Grid(), page));
}

// Expects the inner rectangle that cardInner cuts from a cell, not the cell itself.
CRect CThumbnailListCtrlLibraryEx::GetImageBox(const CRect& inner) const {
  return ToCRect(kv::panels::cardImageBox(ToThumbRect(inner), m_bLandscape != FALSE, m_horizontalOffset));
}

// Takes document coordinates, so callers add the scroll position to a client point first. Callers
// treat a result of 0 as no page.
int CThumbnailListCtrlLibraryEx::HitTest(int x, int y) const {
  if (!HasPages()) return 0;
  return kv::panels::cardHitTest(Grid(), m_bMultiColumn != FALSE, x, y);
}

BOOL CThumbnailListCtrlLibraryEx::IsPageSelected(int page) const {
  for (uint32_t p : m_selection)
    if (p == uint32_t(page)) return TRUE;
  return FALSE;
}

void CThumbnailListCtrlLibraryEx::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  RecalcLayout();
  Invalidate(TRUE);
}

int CThumbnailListCtrlLibraryEx::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // The window's own activation, not a view's: the strip is no frame's active view.
  const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  SetFocus();
  return result;
}

void CThumbnailListCtrlLibraryEx::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  if (client.Width() <= 10 || client.Height() <= 10) return;
  // Only the visible area is painted off screen (a bitmap from the document's origin would grow
  // with the scroll position).
  CRect visible = client;
  // Client coordinates become document coordinates here: scrolled down by 1000, a client area 600
  // high covers 1000 to 1600.
  visible.OffsetRect(GetScrollPosition());
  CMemoryDC memory(pDC, visible);
  if (!memory.IsReady()) return;
  CBrush* oldBrush = memory.SelectObject(&m_background);
  // OnEraseBkgnd paints nothing, so this fill is what puts the grey between the cards. The memory
  // DC is addressed from (0, 0), not from the document's origin.
  memory.PatBlt(0, 0, visible.Width(), visible.Height(), PATCOPY);
  memory.SelectObject(oldBrush);
  DrawCards(&memory, visible);
}

void CThumbnailListCtrlLibraryEx::DrawCards(CDC* dc, const CRect& visible) {
  m_cardsDrawn = 0;
  if (!IsWindowVisible() || !HasPages()) return;
  // The frames go first, so a picture covers whatever part of a frame lies beneath it.
  DrawFrames(dc, visible.TopLeft());
  dc->SelectStockObject(NULL_BRUSH);
  m_imageBoxes.clear();
  const CardGrid grid = Grid();
  const ThumbRect seen = ToThumbRect(visible);
  std::vector<std::pair<int, CRect>> shown;
  for (int page = 1; page <= grid.pageCount; ++page) {
    const ThumbRect box = kv::panels::cardImageBox(
        kv::panels::cardInner(kv::panels::cardCellRect(grid, page)), grid.landscape, grid.offset);
    // Boxes are kept for all pages, not just the visible ones, and in document coordinates,
    // because InImageBox tests scrolled points against them.
    m_imageBoxes.push_back(ToCRect(box));
    if (!box.Meets(seen)) continue;
    CRect inBitmap = ToCRect(kv::panels::cardPictureRect(box));
    // From document to bitmap coordinates: with visible.top at 1000, a picture at 1040 lands at
    // 40.
    inBitmap.OffsetRect(-visible.left, -visible.top);
    shown.emplace_back(page, inBitmap);
  }
  // The pictures first, copied from the pixels the cache drew them into at their box's size;
  // then the badges over them through GDI+.
  if (HDC source = shown.empty() ? nullptr : ::CreateCompatibleDC(dc->GetSafeHdc())) {
    for (const auto& card : shown) {
      CString path;
      path.Format(L"%s%d.jpg", static_cast<LPCWSTR>(m_imageFolder), card.first);
      const CRect& box = card.second;
      // The handle is only good until the next call to the cache, so each picture is copied before
      // the next is asked for. A card without a picture stays grey but still gets its badge.
      HBITMAP scaled = m_pictures.Scaled(path, box.Width(), box.Height());
      if (!scaled) continue;
      // The bitmap must be selected out again before the next Scaled call, which may delete it:
      // GDI does not delete a bitmap that is selected into a DC.
      HGDIOBJ old = ::SelectObject(source, scaled);
      ::BitBlt(dc->GetSafeHdc(), box.left, box.top, box.Width(), box.Height(), source, 0, 0, SRCCOPY);
      ::SelectObject(source, old);
    }
    ::DeleteDC(source);
  }
  GpGraphics* g = nullptr;
  if (gdip::GdipCreateFromHDC(dc->GetSafeHdc(), &g) != Gdiplus::Ok || !g) {
    // False means that a repaint is wanted: the next tick of OnTimer sets the flag back and
    // invalidates the window.
    m_repaint = false;
    return;
  }
  SetSpeedModes(g);
  for (const auto& card : shown) {
    if (!DrawCardImage(g, card.second, card.first)) m_repaint = false;
    ++m_cardsDrawn;
  }
  gdip::GdipDeleteGraphics(g);
}

// Adds the badge and, where there is one, the page label. A missing label or font leaves the badge
// bare and still returns true, so no repaint is asked for.
bool CThumbnailListCtrlLibraryEx::DrawCardImage(GpGraphics* graphics, const CRect& box, int page) {
  CString path;
  path.Format(L"%s%d.jpg", static_cast<LPCWSTR>(m_imageFolder), page);
  // The picture is in place already: DrawCards copied it from the cache's drawn pixels.
  (void)path;
  gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeHighQuality);
  const ThumbRect badge = kv::panels::cardBadge(ToThumbRect(box));
  {
    GdipSolidBrush fill(kBadgeColour);
    if (fill.handle)
      gdip::GdipFillRectangleI(graphics, fill.handle, badge.left, badge.top, badge.Width(), badge.Height());
  }
  // Room for nine characters and the terminator. The buffer starts zeroed, so without a book the
  // label is empty, and the last place is zeroed again whatever GetPageLabel wrote.
  wchar_t label[10] = {};
  if (m_pBook) m_pBook->GetPageLabel(page, label, 10);
  label[9] = 0;
  if (!label[0]) return true;
  Gdiplus::GpFontFamily* family = nullptr;
  // Where the named font is not installed, the generic sans serif family stands in.
  if (gdip::GdipCreateFontFamilyFromName(L"KoPubDotum", nullptr, &family) != Gdiplus::Ok || !family)
    gdip::GdipGetGenericFontFamilySansSerif(&family);
  if (!family) return true;
  Gdiplus::GpFont* font = nullptr;
  Gdiplus::GpStringFormat* format = nullptr;
  GdipSolidBrush white(0xFFFFFFFF);
  // The steps are chained, so a failure leaves the later pointers null and the clean-up below
  // frees just what was made. The size is in pixels and does not follow the screen's DPI.
  if (gdip::GdipCreateFont(family, 16.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel, &font) == Gdiplus::Ok &&
      font && gdip::GdipCreateStringFormat(0, LANG_NEUTRAL, &format) == Gdiplus::Ok && format &&
      white.handle) {
    gdip::GdipSetStringFormatAlign(format, Gdiplus::StringAlignmentCenter);
    gdip::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentCenter);
    // The label is centred in a fixed 49 x 26 area from the badge's corner, not in the badge's own
    // measured size.
    const Gdiplus::RectF layout(float(badge.left), float(badge.top), 49.0f, 26.0f);
    gdip::GdipDrawString(graphics, label, -1, font, &layout, format, white.handle);
  }
  if (format) gdip::GdipDeleteStringFormat(format);
  if (font) gdip::GdipDeleteFont(font);
  gdip::GdipDeleteFontFamily(family);
  return true;
}

// The origin is the document point that falls on the DC's (0, 0); each frame is shifted back by
// it.
void CThumbnailListCtrlLibraryEx::DrawFrames(CDC* dc, CPoint origin) {
  if (m_selection.empty()) return;
  CPen pen;
  // GDI centres a wide pen on the outline, so the 8 pixels reach about 4 to each side of the frame
  // rectangle. The null brush leaves the inside untouched.
  if (!pen.CreatePen(PS_SOLID, 8, kFrameColour)) return;
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  const CardGrid grid = Grid();
  for (uint32_t page : m_selection) {
    // A selected number beyond the book's pages has no cell and is passed over.
    if (page < 1 || page > uint32_t(grid.pageCount)) continue;
    CRect frame = ToCRect(kv::panels::cardSelectionFrame(kv::panels::cardCellRect(grid, int(page)),
                                                         grid.landscape, grid.offset));
    frame.OffsetRect(-origin.x, -origin.y);
    dc->Rectangle(&frame);
  }
  // The pen is selected out before its destructor runs, since GDI cannot delete a pen in use.
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
}

// A DC passed in must already have its origin at the document's. The window's own DC starts at the
// client corner, so there the scroll position is taken off.
void CThumbnailListCtrlLibraryEx::DrawSelectionFrames(CDC* dc) {
  if (dc) {
    DrawFrames(dc, CPoint(0, 0));
    return;
  }
  if (!GetSafeHwnd()) return;
  CClientDC window(this);
  DrawFrames(&window, GetScrollPosition());
}

// Uses the boxes of the last paint, so nothing is hit before the first one.
bool CThumbnailListCtrlLibraryEx::InImageBox(CPoint docPoint) const {
  for (const CRect& box : m_imageBoxes)
    if (box.PtInRect(docPoint)) return true;
  return false;
}

void CThumbnailListCtrlLibraryEx::OnLButtonDown(UINT nFlags, CPoint point) {
  (void)nFlags;
  if (!HasPages()) return;
  const CPoint scroll = GetScrollPosition();
  // A press between the pictures ends here and leaves the selection as it was.
  if (!InImageBox(point + scroll)) return;
  CRectTracker tracker;
  CPoint click = point;
  bool band = false;
  // Tracking runs its own mouse loop, so this call returns only when the drag is over.
  if (tracker.TrackRubberBand(this, point, TRUE)) {
    CRect r = tracker.m_rect;
    r.NormalizeRect();
    // Both sides must be within the tracker's minimum to count as a click, which is then taken at
    // the centre. A long, flat drag is still a band.
    if (r.Width() <= tracker.m_sizeMin.cx && r.Height() <= tracker.m_sizeMin.cy)
      click = r.CenterPoint();
    else
      band = true;
  }
  m_selection.clear();
  Invalidate(TRUE);
  if (!band) {
    const int page = HitTest(click.x + scroll.x, click.y + scroll.y);
    if (page > 0) {
      m_pBook->GoToPage(page, true);
      kv::panels::selectPage(m_selection, page, false);
    }
  } else {
    CRect r = tracker.m_rect;
    r.NormalizeRect();
    // The tracker works in client coordinates, while the cells are laid out in document
    // coordinates.
    r.OffsetRect(scroll);
    kv::panels::StripGrid grid;
    grid.cellWidth = m_cellWidth;
    grid.cellHeight = m_cellHeight;
    grid.columns = m_columns;
    grid.rows = m_rows;
    grid.pageCount = m_pBook->GetPageCount();
    grid.rightToLeft = m_pBook->ReadsRightToLeft();
    for (int page : kv::panels::stripBandPages(grid, ToThumbRect(r)))
      kv::panels::selectPage(m_selection, page, false);
  }
  // Shows the new frames in the window at once, ahead of the repaint that Invalidate queues.
  DrawSelectionFrames(nullptr);
  Invalidate(TRUE);
  SetFocus();
}

void CThumbnailListCtrlLibraryEx::OnLButtonDblClk(UINT nFlags, CPoint point) {
  (void)nFlags;
  if (!HasPages()) return;
  const CPoint at = point + GetScrollPosition();
  if (!InImageBox(at)) return;
  const int page = HitTest(at.x, at.y);
  // Posted, not sent, so this handler has returned before the owner acts on the choice, which may
  // include closing the strip.
  if (page > 0 && m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(kMsgCardChosen, WPARAM(page), 0);
}

BOOL CThumbnailListCtrlLibraryEx::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    if (m_selection.empty()) {
      CommonMessageBox(L"이동할 페이지를 선택하세요.", L"", MB_OK, GetParent());
    } else if (m_closeStrip) {
      m_closeStrip();
    }
    // Enter is swallowed in every case, even with a selection and no close operation set.
    return TRUE;
  }
  return CScrollView::PreTranslateMessage(pMsg);
}

BOOL CThumbnailListCtrlLibraryEx::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  // The high byte carries the vertical code; the horizontal one in the low byte is not looked at.
  switch (HIBYTE(nScrollCode)) {
    case SB_LINEUP:
    case SB_LINEDOWN:
    case SB_PAGEUP:
    case SB_PAGEDOWN:
      CScrollView::OnScroll(nScrollCode, nPos, bDoScroll);
      Invalidate(TRUE);
      break;
    case SB_THUMBTRACK: {
      SCROLLINFO info = {sizeof(info)};
      // The position that comes with the scroll message has only 16 bits: 70000 would arrive as
      // 4464. The full value is read from the scroll bar instead.
      if (GetScrollInfo(SB_VERT, &info, SIF_TRACKPOS)) SetScrollPos(SB_VERT, info.nTrackPos);
      Invalidate(TRUE);
      break;
    }
    default:
      Invalidate(TRUE);
      break;
  }
  return TRUE;
}

void CThumbnailListCtrlLibraryEx::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar) return;
  // The vertical code goes into the high byte, where OnScroll looks for it; 0xFF in the low byte
  // stands for no horizontal code. SB_PAGEDOWN, which is 3, becomes 0x03FF.
  OnScroll(MAKEWORD(0xFF, nSBCode), nPos, TRUE);
}

void CThumbnailListCtrlLibraryEx::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kRepaintTimer) {
    // Files that were missing are looked for again at the next paint.
    m_pictures.ForgetMissing();
    // Forgetting the failed files does not itself cause a paint; only a paint that was cut short
    // is repeated here.
    if (!m_repaint) {
      m_repaint = true;
      Invalidate(TRUE);
    }
  }
  CScrollView::OnTimer(nIDEvent);
}

void CThumbnailListCtrlLibraryEx::OnMouseMove(UINT nFlags, CPoint point) {
  CScrollView::OnMouseMove(nFlags, point);
}

BOOL CThumbnailListCtrlLibraryEx::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  if (nFlags & MK_CONTROL) {
    // Only the direction of the wheel counts, so each message changes the size by one step however
    // large zDelta is. SetCellSize keeps the result in range.
    SetCellSize(
        zDelta > 0 ? m_imageSize + kv::panels::kCardWheelStep : m_imageSize - kv::panels::kCardWheelStep,
        m_bLandscape);
    Invalidate(TRUE);
    return FALSE;
  }
  Invalidate(TRUE);
  return CScrollView::OnMouseWheel(nFlags, zDelta, pt);
}

// Reports the background as erased without painting it. OnDraw fills the whole visible area
// itself, and erasing first would flicker.
BOOL CThumbnailListCtrlLibraryEx::OnEraseBkgnd(CDC*) { return TRUE; }

HBRUSH CThumbnailListCtrlLibraryEx::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The base handler is called for its effect on the DC; its brush is dropped in favour of the
  // strip's grey.
  CScrollView::OnCtlColor(pDC, pWnd, nCtlColor);
  return static_cast<HBRUSH>(m_background.GetSafeHandle());
}
