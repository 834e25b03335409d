// The reader's own page scroll bar: a plain child window beside the page window that draws its
// channel and thumb cut from one picture (PNG resource 349), follows presses, drags, the page
// repeat and the wheel itself, and tells its owner, the page window, every new position as a
// WM_VSCROLL (WM_HSCROLL across) thumb-track message. The position travels whole through
// GetPos(); the message's 16-bit field carries only its low bits.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/mfc/window/CWnd.h"
#include "reader/rules/ReaderNavRules.h"

namespace Gdiplus {
class Bitmap;
}

const UINT_PTR kScrollBarRepeatTimer = 1234;
const UINT kScrollBarPicture = 349;

class CFullScreenScrollBar : public CWnd {
public:
  // owner: the window told of every change (the page window).
  explicit CFullScreenScrollBar(CWnd* owner = nullptr);
  ~CFullScreenScrollBar() override;

  // Makes the bar as a visible child of the frame.
  virtual BOOL CreateBar(CWnd* frame, UINT id);
  // The picture's width: the bar's width (16 without a picture).
  virtual int ImageWidth() { return m_barWidth; }

  int SetRange(int total, int page, int unused);
  int SetPos(int position);
  int GetPos() const { return m_position; }
  // Runs the current tracking mode at the cursor coordinate along the bar; the thumb's pixel.
  int Track(int cursor);
  // Lays the bar across (its pictures turned); for a clip reader's horizontal bar.
  void SetVertical(BOOL vertical) { m_vertical = vertical ? 1 : 0; }
  // Replaces the picture (tests give broken or odd ones); null drops it.
  void SetPicture(Gdiplus::Bitmap* picture);

  const kv::reader::ScrollBarGeometry& Geometry() const { return m_geometry; }
  int ThumbPos() const { return m_thumb; }
  int TrackMode() const { return int(m_mode); }
  bool HasImages() const { return m_thumbImage && m_channelImage; }
  Gdiplus::Bitmap* ThumbImage() const { return m_thumbImage; }
  Gdiplus::Bitmap* ChannelImage() const { return m_channelImage; }

  // Fields the frame sets.
  COLORREF color = 0xFFFFFF;
  int caps = 1;

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

protected:
  void RebuildImages();
  void Notify();
  int Along(CPoint point) const { return m_vertical ? point.y : point.x; }
  int ClientLength() const;

  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

  int m_barWidth = 16;
  int m_total = 0, m_maximum = 0, m_page = 0, m_line = kv::reader::kScrollBarLineSize, m_position = 0;
  CWnd* m_owner = nullptr;
  int m_vertical = 1;
  Gdiplus::Bitmap* m_source = nullptr;
  Gdiplus::Bitmap* m_thumbImage = nullptr;
  Gdiplus::Bitmap* m_channelImage = nullptr;
  kv::reader::ScrollBarGeometry m_geometry;
  int m_thumb = 0;
  kv::reader::ScrollTrackMode m_mode = kv::reader::ScrollTrackMode::kNone;
  int m_dragThumb = 0, m_dragCursor = 0;
  UINT_PTR m_timer = 0;
  // The two images' pixels (0xAARRGGBB, straight alpha, rows top down), which a paint blends
  // itself: no drawing library runs in a drag step.
  struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
  };
  Pixels m_thumbPixels, m_channelPixels;
};
