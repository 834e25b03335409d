// The annotation utilities in the application's text and drawing types: PDF text strings and
// dates as CString, talk time stamps, new annotation ids, and the handles of a box on a device
// context. The arithmetic is in the portable rules (AnnotDates, AnnotTexts, AnnotGeometry).
#pragma once

#include <windows.h>

#include <cstdint>

#include "annotations/AnnotDates.h"
#include "annotations/AnnotGeometry.h"
#include "platform/mfc/base/CString.h"

class ByteString;

// The decoded text, ended at a decoded U+0000; "" for null.
CString PdfTextToCString(const ByteString* text);
// The same, then the string (made for the caller by an engine getter) is deleted.
CString PdfTextToCStringFree(ByteString* text);
// The PDF date of the moment in local time with the offset in force then.
CString FormatPdfDate(int64_t time);
// The local moment of a talk time stamp; 0 when it is none.
int64_t ParseTimeStamp(const CString& text);
// A new unique id: 32 upper-case hexadecimal digits of a new GUID; "" when none was made.
CString NewAnnotId();

// The handle hit test of a rectangle in client pixels (see AnnotGeometry.h).
int HitTestRectHandles(const RECT& rect, POINT point);
bool IsNearPoint(int x, int y, POINT point);
// The GDI rectangle from (x - 5, y - 5) to (x + 5, y + 5) with the dc's pen and brush.
void DrawHandleSquare(HDC dc, int x, int y);
// The eight squares of a box: the corners top-left, bottom-right, bottom-left, top-right,
// then the middles of the left, top, right and bottom sides.
void DrawRectHandles(HDC dc, int l, int t, int r, int b);
