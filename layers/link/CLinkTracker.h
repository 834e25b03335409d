// The tracker that runs while the left button is held on a link: it gives the pressed look of
// the link's highlight mode (/H: invert, outline, push; none for "N", other names and annotations
// that are not links) and tells at the release whether the pointer is still over the link's hot
// area. Built on the stack of the link layer's press handler.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/mfc/window/CRectTracker.h"

class CPDFBook;
class CWnd;
class PdfLink;

class CLinkTracker : public CRectTracker {
public:
  // Builds the tracker over the link of the page and draws the pressed look.
  CLinkTracker(CWnd* host, CPDFBook* book, PdfLink* link, int page);
  ~CLinkTracker() override;
  CLinkTracker(const CLinkTracker&) = delete;
  CLinkTracker& operator=(const CLinkTracker&) = delete;

  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect& rectOld) override;

  // Whether a client point lies on the hot area (right and bottom edges excluded).
  bool HitTest(POINT point) const;

  bool inside = true;
  const std::string& Mode() const { return mode; }
  const RECT& HotRect() const { return hot; }
  int QuadCount() const { return (int)quads.size() / 4; }

private:
  void DrawFeedback();
  void DrawPush(HDC dc);

  CWnd* host;
  CPDFBook* book;
  int page;
  RECT hot = {0, 0, 0, 0};
  std::string mode;
  int borderWidth = 1;
  std::vector<POINT> quads;  // four client corners each
  HRGN region = nullptr;
  HDC snapshotDc = nullptr;
  HBITMAP snapshot = nullptr;
  HGDIOBJ snapshotOld = nullptr;
  RECT snapRect = {0, 0, 0, 0};
};
