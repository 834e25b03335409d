// Dock markers and the docking preview, shared by both looks: the markers' pictures come
// from the program's stored BMP files, recoloured for the display; the windows showing them
// belong to the docking code.
#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/DockMarkerImages.h"
#include "toolkit/foundation/rules/DockingPreview.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace {

// Builds the pictures and window regions of docking markers, hands them to the installed
// CSolDockMarkerWindows, and shades the docking preview's pixels. CreateDockMarkers empties the
// caller's array, lets a local DockMarker build itself for the kind asked for, then has it create
// its windows. Kinds 0 to 4 and 8 carry a picture; 5, 6 and 7 are groups that only hold
// sub-markers. GDI handles pass from DockMarker to the window maker, and two function-level
// statics hold the maker and the picture source.
const COLORREF kMarkerKey = RGB(0, 255, 0);

// Failure gives (-1, -1), a size no bitmap has. Two failures would compare equal, so Build tests
// both handles before it compares sizes.
CSize BitmapSize(HBITMAP hBitmap) {
  BITMAP bm = {};
  if (!hBitmap || !::GetObjectW(hBitmap, sizeof bm, &bm)) return CSize(-1, -1);
  return CSize(bm.bmWidth, bm.bmHeight);
}

}  // namespace

// Returns the pointer by reference so that a maker is installed by assigning to it; until then it
// is null and the callers here test for that.
CSolDockMarkerWindows*& CSolDockMarkerWindows::Installed() {
  static CSolDockMarkerWindows* s_pWindows = nullptr;
  return s_pWindows;
}

CSolPaintManager::DockMarker::ImageSource& CSolPaintManager::DockMarker::Images() {
  static ImageSource s_pfnImages = &GetDockMarkerImage;
  return s_pfnImages;
}

void CSolPaintManager::DockMarker::Clear() {
  m_bmpNormal.DeleteObject();
  m_bmpHover.DeleteObject();
  m_rgn.DeleteObject();
  m_nKind = -1;
  m_size = CSize(0, 0);
  m_rect.SetRectEmpty();
  for (INT_PTR i = 0; i < m_subMarkers.GetSize(); ++i) delete m_subMarkers[i];
  m_subMarkers.RemoveAll();
}

// Each false return leaves the marker empty with m_nKind at -1. Groups build on each other: 7
// calls 6, which calls 5, and each raises m_nKind only once its own part has succeeded.
bool CSolPaintManager::DockMarker::Build(int nKind, const CRect& rect) {
  Clear();
  switch (nKind) {
    case -1:
      return true;
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 8: {
      const DockMarkerImage image = Images()(nKind);
      // The picture is read twice because the two bitmaps are recoloured differently and each is a
      // handle with its own owner.
      HBITMAP hNormal = ReadBitmapFromBuffer(image.pData, DWORD(image.nSize));
      HBITMAP hHover = ReadBitmapFromBuffer(image.pData, DWORD(image.nSize));
      const CSize size = BitmapSize(hNormal);
      HRGN hRegion = nullptr;
      // One region serves both pictures, so they must match in size. A null region then stands for
      // any failure above, and one test frees whatever was made.
      if (hNormal && hHover && size == BitmapSize(hHover)) hRegion = CreateBitmapRegion(hNormal, kMarkerKey);
      if (!hRegion) {
        if (hNormal) ::DeleteObject(hNormal);
        if (hHover) ::DeleteObject(hHover);
        return false;
      }
      m_bmpNormal.Attach(hNormal);
      m_bmpHover.Attach(hHover);
      m_rgn.Attach(hRegion);
      m_size = size;
      m_nKind = nKind;
      PlaceInRect(nKind, rect.left, rect.top, rect.right, rect.bottom);
      // The region was already cut from the stored colours, so recolouring cannot change the
      // marker's shape.
      if (CSolPaintManager* pPaintManager = g_PaintManager.Get())
        pPaintManager->AdjustDockMarkerBitmaps(nKind, m_bmpNormal, kMarkerKey, m_bmpHover, kMarkerKey);
      return true;
    }
    case 5:
      for (int nChild = 0; nChild < 4; ++nChild) {
        DockMarker* pChild = new DockMarker(nChild, rect);
        // A child of another kind than asked for counts as failed. It is not in the array yet, so
        // it is deleted by hand; Clear deletes the siblings added before it.
        if (pChild->m_nKind != nChild) {
          delete pChild;
          Clear();
          return false;
        }
        m_subMarkers.Add(pChild);
      }
      m_nKind = 5;
      return true;
    case 6: {
      if (!Build(5, rect)) return false;
      DockMarker* pCentre = new DockMarker(4, rect);
      if (pCentre->m_nKind != 4) {
        delete pCentre;
        Clear();
        return false;
      }
      const kv::toolkit::IntRect group = kv::toolkit::DockMarkerGroupRect(
          {rect.left, rect.top, rect.right, rect.bottom}, pCentre->m_size.cx, pCentre->m_size.cy);
      // The four side markers were first placed in the whole rectangle; they move to the group
      // rectangle, which is worked out from the centre picture's size.
      for (INT_PTR i = 0; i < m_subMarkers.GetSize(); ++i)
        m_subMarkers[i]->PlaceInRect(m_subMarkers[i]->m_nKind, group.left, group.top, group.right,
                                     group.bottom);
      m_nKind = 6;
      // The centre goes first, so CreateWindows makes the windows of kind 7 in the order 4, 0, 1,
      // 2, 3, 8.
      m_subMarkers.InsertAt(0, pCentre);
      return true;
    }
    case 7: {
      if (!Build(6, rect)) return false;
      DockMarker* pSingle = new DockMarker(8, rect);
      if (pSingle->m_nKind != 8) {
        delete pSingle;
        Clear();
        return false;
      }
      m_subMarkers.Add(pSingle);
      m_nKind = 7;
      return true;
    }
    default:
      return false;
  }
}

bool CSolPaintManager::DockMarker::CreateWindows(CWnd* pParent, CArray<CWnd*, CWnd*>& windows) {
  bool bAll = true;
  if (m_bmpNormal.GetSafeHandle()) {
    CSolDockMarkerWindows* pMaker = CSolDockMarkerWindows::Installed();
    // Detaching first keeps the wrappers from deleting handles the window maker now holds. A
    // picture's window can therefore be created only once per Build.
    HBITMAP hNormal = static_cast<HBITMAP>(m_bmpNormal.Detach());
    HBITMAP hHover = static_cast<HBITMAP>(m_bmpHover.Detach());
    HRGN hRegion = static_cast<HRGN>(m_rgn.Detach());
    const int nKind = m_nKind;
    const CRect rect = m_rect;
    CWnd* pWnd = nullptr;
    if (pMaker) {
      pWnd = pMaker->CreateMarkerWindow(pParent, nKind, hNormal, hHover, hRegion, rect);
    } else {
      if (hNormal) ::DeleteObject(hNormal);
      if (hHover) ::DeleteObject(hHover);
      if (hRegion) ::DeleteObject(hRegion);
    }
    if (pWnd)
      windows.Add(pWnd);
    else
      bAll = false;
  }
  // A failure does not stop the rest: the other markers still get windows, and those stay in the
  // array when the result is false.
  for (INT_PTR i = 0; i < m_subMarkers.GetSize(); ++i)
    if (!m_subMarkers[i]->CreateWindows(pParent, windows)) bAll = false;
  return bAll;
}

BOOL CSolPaintManager::CreateDockMarkers(CWnd* pParent, int nKind, int left, int top, int right, int bottom,
                                         CArray<CWnd*, CWnd*>& windows) {
  if (CSolDockMarkerWindows* pMaker = CSolDockMarkerWindows::Installed())
    pMaker->EmptyWindowArray(windows);
  else
    windows.RemoveAll();
  DockMarker marker;
  if (!marker.Build(nKind, CRect(left, top, right, bottom))) return FALSE;
  return marker.CreateWindows(pParent, windows) ? TRUE : FALSE;
}

void CSolPaintManager::AdjustDockMarkerBitmaps(int nKind, CBitmap& bmpNormal, COLORREF clrNormalKey,
                                               CBitmap& bmpHover, COLORREF clrHoverKey) {
  // The centre marker keeps its colours: it is the one the user aims at.
  if (nKind == 4) return;
  // Above 8 bits per pixel only the hover picture changes. At 8 or fewer both do, by amounts of
  // opposite sign, which moves the two apart.
  if (CSolPaintManagerSystem::Get().DisplayBitsPerPixel() > 8) {
    AdjustBitmapHSL(bmpHover, clrHoverKey, 0, 0, 0.35, 0);
  } else {
    AdjustBitmapHSL(bmpHover, clrHoverKey, 0, 0, 0.3, -1);
    AdjustBitmapHSL(bmpNormal, clrNormalKey, 0, 0, -0.15, -1);
  }
}

void CSolPaintManager::PaintDockingPreview(COLORREF* pPixels, int cx, int cy, bool bUseRects,
                                           const CRect& rcOuter, const CRect& rcInner, COLORREF clrFill,
                                           COLORREF clrBorder, int nBorderWidth) {
  const CSolPaintManagerSystem& system = CSolPaintManagerSystem::Get();
  kv::toolkit::DockingPreviewParams params;
  params.useRects = bUseRects;
  params.outer = {rcOuter.left, rcOuter.top, rcOuter.right, rcOuter.bottom};
  params.inner = {rcInner.left, rcInner.top, rcInner.right, rcInner.bottom};
  params.fill = clrFill == COLORREF(-1) ? system.SysColor(COLOR_HIGHLIGHT) : clrFill;
  // A border colour of -1 is replaced only when the border has a width; with width 0 it is passed
  // on as it is.
  params.border = nBorderWidth > 0 && clrBorder == COLORREF(-1) ? system.SysColor(COLOR_BTNFACE) : clrBorder;
  params.borderWidth = nBorderWidth;
  params.bitsPerPixel = system.DisplayBitsPerPixel();
  params.checker = GetColor(COLOR_BTNSHADOW);
  static_assert(sizeof(COLORREF) == sizeof(uint32_t));
  kv::toolkit::ShadeDockingPreview(reinterpret_cast<uint32_t*>(pPixels), cx, cy, params);
}
