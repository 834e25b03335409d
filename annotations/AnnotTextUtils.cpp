/*
 * Adapts the application's CString and Windows types to the portable rules, which do the decoding,
 * formatting and hit testing. Creating the GUID and drawing with GDI happen here.
 */
#include "annotations/AnnotTextUtils.h"

#include <objbase.h>

#include <string>

#include "annotations/AnnotTexts.h"
#include "engine/core/base/ByteString.h"

CString PdfTextToCString(const ByteString* text) {
  const std::wstring wide = kv::annot::PdfTextToWide(text);
  return CString(wide.c_str(), (int)wide.size());
}

// Takes ownership of text, so the caller must not use it afterwards. Null gives an empty string,
// and deleting null does nothing.
CString PdfTextToCStringFree(ByteString* text) {
  CString result = PdfTextToCString(text);
  delete text;
  return result;
}

CString FormatPdfDate(int64_t time) { return CString(FormatPdfDateText(time).c_str()); }

int64_t ParseTimeStamp(const CString& text) { return ParseTimeStamp(text.GetString()); }

CString NewAnnotId() {
  GUID guid = {};
  if (FAILED(CoCreateGuid(&guid))) return CString();
  return CString(kv::annot::FormatAnnotId(guid.Data1, guid.Data2, guid.Data3, guid.Data4).c_str());
}

int HitTestRectHandles(const RECT& rect, POINT point) {
  return HitTestRectHandles(kv::annot::PixelRect{rect.left, rect.top, rect.right, rect.bottom},
                            kv::annot::PixelPoint{point.x, point.y});
}

bool IsNearPoint(int x, int y, POINT point) { return kv::annot::IsNearPoint(x, y, point.x, point.y); }

void DrawHandleSquare(HDC dc, int x, int y) {
  const int r = kv::annot::kHandleReach;
  // GDI leaves out the right and bottom edges, so a reach of 5 fills x - 5 to x + 4.
  Rectangle(dc, x - r, y - r, x + r, y + r);
}

void DrawRectHandles(HDC dc, int l, int t, int r, int b) {
  // Integer division drops the half pixel: l = 10 and r = 21 give 15.
  const int midX = (l + r) / 2, midY = (t + b) / 2;
  const POINT order[8] = {{l, t}, {r, b}, {l, b}, {r, t}, {l, midY}, {midX, t}, {r, midY}, {midX, b}};
  for (const POINT& p : order) DrawHandleSquare(dc, p.x, p.y);
}
