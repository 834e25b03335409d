// The card strip: a scrolling grid of a textbook's prepared page pictures ("<n>.jpg" in the
// content folder's "thumbnail" folder), each with its page label on a badge. A click goes to a
// page and selects it, a double click tells the owner (message 0x47C with the page), Enter asks
// the owner to close the strip (or says that no page is selected), Ctrl and the wheel change the
// card size. The owner creates it with Create, hands it the book, destroys it with DestroyWindow
// and deletes it: the window never deletes itself.
//
// Decoded pictures are kept in a cache bounded by a byte budget, and a paint draws only the
// cards it shows, through one off-screen bitmap of the visible area.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <vector>

#include "panels/ThumbnailRules.h"
#include "platform/mfc/base/CRect.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/window/CScrollView.h"

class CPDFBook;
namespace Gdiplus {
class GpBitmap;
class GpGraphics;
}  // namespace Gdiplus

// Decoded card pictures by path, least recently used first out once the budget is passed. A
// file that is missing, is no JPEG, claims more than kMaxCardPixels or does not decode is
// remembered as having no picture until ForgetMissing.
class CardPictureCache {
public:
  static constexpr long long kMaxCardPixels = 4096LL * 4096LL;
  explicit CardPictureCache(size_t budgetBytes = 96u << 20) : m_budget(budgetBytes) {}
  ~CardPictureCache() { Clear(); }
  CardPictureCache(const CardPictureCache&) = delete;
  CardPictureCache& operator=(const CardPictureCache&) = delete;

  // The decoded picture of the file, null when it has none. Valid until the next call.
  Gdiplus::GpBitmap* Get(const CString& path);
  // The picture drawn at width x height as a paint draws it (GDI+ in its speed modes), kept
  // with it so that a repaint copies its pixels; null when the file has no picture. Valid until
  // the next call.
  HBITMAP Scaled(const CString& path, int width, int height);
  void Clear();
  void ForgetMissing();
  void SetBudget(size_t bytes);

  size_t Bytes() const { return m_bytes; }
  size_t Budget() const { return m_budget; }
  int Decodes() const { return m_decodes; }
  int Count() const { return int(m_entries.size()); }

private:
  struct Entry {
    Gdiplus::GpBitmap* bitmap = nullptr;
    size_t bytes = 0;
    HBITMAP scaled = nullptr;
    int scaledWidth = 0, scaledHeight = 0;
    std::list<CString>::iterator use;
  };
  Gdiplus::GpBitmap* Decode(const CString& path, size_t* bytes);
  void Evict();
  void Release(Entry& entry);

  size_t m_budget;
  size_t m_bytes = 0;
  int m_decodes = 0;
  std::map<CString, Entry> m_entries;
  std::list<CString> m_uses;  // most recent at the front
};

class CThumbnailListCtrlLibraryEx : public CScrollView {
  DECLARE_DYNAMIC(CThumbnailListCtrlLibraryEx)
public:
  CThumbnailListCtrlLibraryEx();
  ~CThumbnailListCtrlLibraryEx() override;

  // The message the owner gets on a double click (wParam: the page).
  static constexpr UINT kMsgCardChosen = WM_USER + 124;
  static constexpr UINT_PTR kRepaintTimer = 12347;
  static constexpr int kControlId = 12346;

  // Stores the orientation and the size (80..400); with a change, the cell size and, with a
  // book, the layout and a repaint. The size in force.
  int SetCellSize(int size, BOOL landscape);
  // Ignores null. With pages: no marked page, no selection, laid out anew at the top.
  void SetBook(CPDFBook* book);
  CPDFBook* GetBook() const { return m_pBook; }
  void RecalcLayout();
  CRect GetCellRect(int page) const;
  CRect GetImageBox(const CRect& inner) const;
  int HitTest(int x, int y) const;
  BOOL IsPageSelected(int page) const;
  // Draws the selected pages' frames (null: the window's DC).
  void DrawSelectionFrames(CDC* dc);
  // The folder the pictures are read from (with a trailing backslash); the constructor takes
  // the content folder's "thumbnail" folder.
  void SetImageFolder(const CString& folder);
  const CString& GetImageFolder() const { return m_imageFolder; }
  CardPictureCache& Pictures() { return m_pictures; }

  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) override;

  // Set by the creator before Create: the window that hears the double click and runs the
  // close-strip operation (m_closeStrip, called on Enter with a selection), and the layout.
  CWnd* m_pOwner = nullptr;
  BOOL m_bMultiColumn = TRUE;
  std::function<void()> m_closeStrip;

  int m_imageSize = kv::panels::kCardDefaultSize;
  BOOL m_bLandscape = FALSE;
  int m_cellWidth = 0, m_cellHeight = 0;
  int m_columns = 0, m_rows = 0;
  int m_horizontalOffset = 0;
  int m_markedPage = 0;
  std::vector<uint32_t> m_selection;
  std::vector<CRect> m_imageBoxes;
  bool m_repaint = true;
  // How many cards the last paint drew (the visible ones).
  int m_cardsDrawn = 0;

protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  void PostNcDestroy() override {}
  void OnDraw(CDC* pDC) override;
  void OnPrepareDC(CDC* pDC, void* pInfo = nullptr) override { CScrollView::OnPrepareDC(pDC, pInfo); }

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

private:
  bool HasPages() const;
  kv::panels::CardGrid Grid() const;
  // Draws the visible cards into dc, whose (0, 0) is the document point origin.
  void DrawCards(CDC* dc, const CRect& visible);
  bool DrawCardImage(Gdiplus::GpGraphics* graphics, const CRect& box, int page);
  void DrawFrames(CDC* dc, CPoint origin);
  bool InImageBox(CPoint docPoint) const;

  CPDFBook* m_pBook = nullptr;
  CBrush m_background;
  CString m_imageFolder;
  CardPictureCache m_pictures;
};
