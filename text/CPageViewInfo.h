// One saved view of the main view: where the reader was (page, view mode, fit or zoom, rotation,
// scroll position and the page point at the top-left) and the client size it was seen in. The
// view history owns these records and deletes them through the virtual destructor, so views
// that keep more derive from it.
#pragma once

class CPageViewInfo {
public:
  virtual ~CPageViewInfo() = default;

  int clientWidth = 0;
  int clientHeight = 0;
  int scrollX = 0;  // document pixels at the top-left
  int scrollY = 0;
  int pointPage = 0;  // the page under that point, and the point in its PDF units
  double pdfX = 0;
  double pdfY = 0;
  int zoom = -1;      // percent; below 0 the book's own layout
  int rotation = -1;  // degrees; below 0 unchanged
  int fitMode = 0;    // 0 explicit zoom, 1 page, 2 width, 3 height, 4 one page of a spread
  int page = -1;      // 1-based; below 0 unchanged
  int viewMode = -1;  // 1 to 4; below 0 unchanged
  // As a user tag: the colour of its tab (blue << 16 | green << 8 | red).
  unsigned int tagColor = 255;
};
