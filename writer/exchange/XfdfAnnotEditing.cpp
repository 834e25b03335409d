// Records to and from the open document through the annotation editor.
#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/document/appearance/DefaultAppearance.h"
#include "engine/document/appearance/DefaultStyle.h"
#include "platform/os/AnsiText.h"
#include "writer/exchange/XfdfAnnot.h"
#include "writer/exchange/XfdfAnnotEditor.h"
#include "writer/exchange/XfdfDocument.h"

namespace kv::xfdf {

namespace {

// The test is written as !(c >= 0) so that a NaN also becomes 0. Otherwise the value is rounded:
// 0.5 gives 127.5 + 0.5 = 128.
int colorByte(double c) {
  if (!(c >= 0)) return 0;
  if (c >= 1) return 255;
  return static_cast<int>(c * 255 + 0.5);
}

// Red sits in the lowest byte: (1, 0.5, 0) becomes 255 | 128 << 8, that is 0x0080FF. red(),
// green() and blue() rely on this order.
int32_t colorRef(double r, double g, double b) {
  return colorByte(r) | colorByte(g) << 8 | colorByte(b) << 16;
}

int red(int32_t c) { return c & 0xFF; }
int green(int32_t c) { return (c >> 8) & 0xFF; }
int blue(int32_t c) { return (c >> 16) & 0xFF; }

// DS and DA are ASCII in every file the viewer writes; anything else is carried as UTF-8.
std::unique_ptr<ByteString> narrow(const std::wstring& text) {
  return std::unique_ptr<ByteString>(wideToUtf8(text.c_str()));
}

std::wstring wide(const ByteString* text) {
  std::wstring out;
  if (!text) return out;
  // Each byte becomes one character without UTF-8 decoding. The cast through unsigned char keeps
  // bytes from 0x80 up, such as 0xE9, from turning negative where char is signed.
  for (int i = 0; i < text->length; ++i)
    out += static_cast<wchar_t>(static_cast<unsigned char>(text->data[i]));
  return out;
}

// A record's points are bounded by its file, but the editor takes an int count.
int pointCount(size_t numbers) {
  // Two numbers make a point, so an odd last one is dropped: 5 numbers give 2 points. The cap
  // keeps even the doubled count, 0x7FFFFFFE, within an int.
  return numbers / 2 > 0x3FFFFFFF ? 0x3FFFFFFF : static_cast<int>(numbers / 2);
}

// Works on the page the editor has locked. Annotations with flag bit 0x2 and link-like ones stay
// out.
bool isExported(XfdfAnnotEditor& editor, int index) {
  if (editor.GetAnnotFlags(index) & 0x2) return false;
  if (editor.IsLinkLike(index)) return false;
  // A reply note belongs to the note it answers; a state change is a reply worth keeping.
  if (editor.GetAnnotSubtype(index) == "Text" && editor.HasAnnotEntry(index, "IRT")) {
    std::wstring state;
    if (!editor.GetAnnotString(index, "State", state)) return false;
  }
  return true;
}

// An annotation of the record's kind without a name, within a point of the record's rectangle:
// the same annotation in a copy whose annotations were never named (a file written elsewhere),
// so that importing into it, or importing a file twice, updates instead of adding a twin.
int unnamedAtSamePlace(XfdfAnnotEditor& editor, int page, const char* subtype, double x1, double y1,
                       double x2, double y2, const std::set<std::pair<int, int>>* taken) {
  if (!subtype) return -1;
  // A record's corners may come in any order, so they are sorted before being compared with the
  // annotation's rectangle. Infinite bounds match nothing.
  const double lowX = std::fmin(x1, x2), lowY = std::fmin(y1, y2);
  const double highX = std::fmax(x1, x2), highY = std::fmax(y1, y2);
  if (!std::isfinite(lowX) || !std::isfinite(lowY) || !std::isfinite(highX) || !std::isfinite(highY))
    return -1;
  const int count = editor.GetAnnotCount();
  for (int i = 0; i < count; ++i) {
    // Skipping what this import already made or updated keeps two records at the same place from
    // ending up in one annotation.
    if (taken && taken->count({page, i})) continue;
    std::wstring name;
    if (editor.GetAnnotSubtype(i) != subtype || editor.GetAnnotString(i, "NM", name)) continue;
    double a1, b1, a2, b2;
    editor.GetAnnotRect(i, &a1, &b1, &a2, &b2);
    // Each of the four edges may differ by up to 1: a left edge of 100 matches 100.6 but not
    // 101.5. The first match wins.
    if (std::fabs(a1 - lowX) <= 1 && std::fabs(b1 - lowY) <= 1 && std::fabs(a2 - highX) <= 1 &&
        std::fabs(b2 - highY) <= 1)
      return i;
  }
  return -1;
}

}  // namespace

// The caller must have locked the page and should pass a fresh record, since ink strokes are added
// to the list without emptying it.
void XfdfAnnot::fromAnnot(XfdfAnnotEditor& editor, int index, int pageNumber) {
  valid = 0;
  type = typeOfSubtype(editor.GetAnnotSubtype(index));
  if (!type) return;
  page = pageNumber;
  double r, g, b;
  color = editor.GetColor(index, &r, &g, &b) ? colorRef(r, g, b) : kNoColor;
  editor.GetAnnotString(index, "M", modDate);
  editor.GetAnnotString(index, "NM", name);
  editor.GetAnnotString(index, "T", title);
  editor.GetAnnotString(index, "CreationDate", creationDate);
  editor.GetAnnotString(index, "Subj", subject);
  editor.GetAnnotString(index, "Contents", contents);
  flags = editor.GetAnnotFlags(index) & 0xFFF;
  editor.GetAnnotRect(index, &x1, &y1, &x2, &y2);
  opacity = editor.GetOpacity(index);
  editor.GetAnnotBorder(index, &borderWidth, &borderStyle);
  double dash[16];
  const int dashCount = editor.GetBorderDash(index, dash, 16);
  // The count is held between 0 and 16 because the array has only 16 places; a larger answer must
  // not lead to reading past its end.
  dashes.assign(dash, dash + (dashCount < 0 ? 0 : dashCount > 16 ? 16 : dashCount));
  interiorColor = editor.GetFillColor(index, &r, &g, &b) ? colorRef(r, g, b) : kNoColor;

  auto pathPoints = [&](int path) {
    // The first call passes no buffer and gets the number of points, the second fills two doubles
    // for each. If the counts disagree the path is taken as empty, so no partly filled points are
    // used.
    const int n = editor.GetPoints(index, path, nullptr);
    std::vector<double> xy(n > 0 ? static_cast<size_t>(n) * 2 : 0);
    if (n > 0 && editor.GetPoints(index, path, xy.data()) != n) xy.clear();
    return xy;
  };
  if (type == annotLine) {
    const std::vector<double> xy = pathPoints(0);
    // A line needs two points, which is four numbers; with fewer, its ends keep their earlier
    // values.
    if (xy.size() >= 4) {
      lineStart[0] = xy[0], lineStart[1] = xy[1];
      lineEnd[0] = xy[2], lineEnd[1] = xy[3];
    }
  } else if (type == annotHighlight || type == annotUnderline || type == annotStrikeOut) {
    points = pathPoints(0);
  } else if (type == annotInk) {
    // For ink this count serves as the number of paths, and each path becomes one stroke.
    const int paths = editor.GetPointCount(index);
    for (int p = 0; p < paths; ++p) inkList.push_back(pathPoints(p));
  } else if (type == annotFreeText) {
    const std::string it = editor.GetAnnotNameEntry(index, "IT");
    intent.assign(it.begin(), it.end());
    editor.GetAnnotString(index, "DS", defaultStyle);
    editor.GetAnnotString(index, "DA", defaultAppearance);
  }

  // The popup takes the annotation's own color. It counts as closed unless its annotation is found
  // on this page and its "Open" entry reads as true.
  popupColor = color;
  popupDate.clear();
  popupName.clear();
  popupTitle.clear();
  popupFlags = 0;
  popupOpen = 0;
  if (const int popupRef = editor.GetPopupRef(index)) {
    const int popup = editor.FindAnnotByRef(popupRef);
    if (popup >= 0) {
      popupOpen = editor.GetAnnotBool(popup, "Open") == 1;
      editor.GetAnnotRect(popup, &popupX1, &popupY1, &popupX2, &popupY2);
    }
  }
  valid = 1;
}

// Finds the target by name, then by place, and creates one only when both fail; after that the
// same steps update a found or a new annotation. Once the page is locked, each way out must unlock
// it.
int XfdfAnnot::apply(XfdfAnnotEditor& editor, std::set<std::pair<int, int>>* taken) const {
  if (!editor.LockPage(page)) return -1;
  int index = -1;
  std::string ansiName;
  // A name without an exact form in the code page could equal another annotation's name
  // after conversion: it matches nothing, and a new annotation is made.
  const bool nameConverts = osWideToAnsiExact(name, ansiName);
  if (!name.empty() && nameConverts) index = editor.FindAnnotByName(ansiName, 0);
  // This also runs for a record whose name was not found. The annotation it finds is given that
  // name further down, so a later import can match it by name.
  if (index < 0) index = unnamedAtSamePlace(editor, page, subtypeOfType(type), x1, y1, x2, y2, taken);
  if (index < 0) {
    // Creation needs a real color, so a record without one uses 0, which is black.
    const int c = color == kNoColor ? 0 : color;
    int objNum = 0;
    if (type == annotNote) {
      // A note is created from one corner only; its full rectangle follows in SetAnnotRect()
      // below.
      objNum = editor.CreateTextAnnot(red(c), green(c), blue(c), contents, subject, x1, y1, opacity);
    } else if (elementNameOfType(type)) {
      objNum = editor.CreateMarkupAnnot(subtypeOfType(type), red(c), green(c), blue(c), contents, subject, x1,
                                        y1, x2, y2, opacity);
    }
    // Creation answers an object number, while the calls below need an index on the page. A type
    // without an element was never created, so objNum is still 0 and the import of this record
    // ends here.
    index = objNum ? editor.FindAnnotByRef(objNum) : -1;
    if (index < 0) {
      editor.UnlockPage();
      return -1;
    }
  }

  if (type == annotHighlight || type == annotUnderline || type == annotStrikeOut) {
    // At least one full point is needed; otherwise the annotation keeps the points it has.
    if (points.size() >= 2) editor.SetPoints(index, points.data(), pointCount(points.size()), 1);
  } else if (type == annotLine) {
    const double xy[4] = {lineStart[0], lineStart[1], lineEnd[0], lineEnd[1]};
    editor.SetPoints(index, xy, 2, 1);
  } else if (type == annotInk) {
    // The first usable stroke replaces the existing ink and the later ones are added, so three
    // strokes are sent with 1, 0, 0. If no stroke is usable the old ink stays.
    int replace = 1;
    for (const auto& stroke : inkList) {
      if (stroke.size() < 2) continue;
      editor.SetPoints(index, stroke.data(), pointCount(stroke.size()), replace);
      replace = 0;
    }
  } else if (type == annotFreeText) {
    // Remembers that the style gave a usable size, so the appearance string below does not
    // override it.
    bool sized = false;
    if (!defaultStyle.empty()) {
      DefaultStyle style(narrow(defaultStyle).get());
      double r, g, b;
      if (style.getColor(&r, &g, &b)) editor.SetTextColor(index, r, g, b);
      const int align = style.getTextAlign();
      if (align >= 0) editor.SetAlignment(index, align);
      const double size = style.getFontSize();
      if (size > 0 && std::isfinite(size)) {
        editor.SetFontSize(index, size);
        sized = true;
      }
      std::unique_ptr<ByteString> family(style.getFontFamily());
      if (family) editor.SetFontName(index, wide(family.get()));
    }
    if (!defaultAppearance.empty()) {
      DefaultAppearance da(narrow(defaultAppearance).get());
      // Without a size in the style the appearance string's Tf gives it: a file with only
      // "/Helv 16 Tf" would otherwise come in at the new annotation's default size.
      const double size = da.getFontSize();
      if (!sized && size > 0 && std::isfinite(size)) editor.SetFontSize(index, size);
      // These colors are applied after the style's, so a stroke color in the appearance string
      // decides the text color when both give one.
      double r, g, b;
      if (da.getStrokeColor(&r, &g, &b)) editor.SetTextColor(index, r, g, b);
      if (da.getFillColor(&r, &g, &b)) editor.SetColor(index, r, g, b);
    }
    // The corners are sorted to lowest first, since the record may hold them in any order.
    const double corners[4] = {std::fmin(x1, x2), std::fmin(y1, y2), std::fmax(x1, x2), std::fmax(y1, y2)};
    editor.SetPoints(index, corners, 2, 1);
  } else if (type == annotNote || type == annotSquare || type == annotCircle) {
    editor.SetAnnotRect(index, 1, x1, y1, x2, y2);
  }

  // -1 in all three places stands for no fill. Real colors go back from bytes to the range 0 to 1,
  // so 128 becomes about 0.502.
  if (interiorColor == kNoColor)
    editor.SetFillColor(index, -1, -1, -1);
  else
    editor.SetFillColor(index, red(interiorColor) / 255.0, green(interiorColor) / 255.0,
                        blue(interiorColor) / 255.0);
  // SetBorder() is given the record's style plus one. At most 64 dash lengths are passed on.
  editor.SetBorder(index, borderStyle + 1, dashes.data(),
                   static_cast<int>(dashes.size() > 64 ? 64 : dashes.size()), borderWidth);
  editor.SetAnnotString(index, "T", title);
  editor.SetAnnotString(index, "CreationDate", creationDate);
  if (nameConverts) editor.SetAnnotName(index, ansiName);
  std::string ansiIntent;
  if (!intent.empty() && osWideToAnsiExact(intent, ansiIntent)) editor.SetAnnotIcon(index, "IT", ansiIntent);
  editor.SetAnnotContents(index, contents);
  editor.SetAnnotString(index, "Subj", subject);
  // A record with a closed popup makes no call here, so a popup already on the page is not
  // touched.
  if (popupOpen) editor.CreatePopup(index, 1, 0, popupX1, popupY1, popupX2, popupY2);
  editor.UnlockPage();
  // Noted only after success, so that later records of the same import pass over this annotation
  // in the search by place.
  if (taken) taken->insert({page, index});
  return index;
}

// Replaces any earlier list and answers the number of records kept. A page that cannot be locked
// is skipped without an error, so the count alone does not show that all pages were read.
int XfdfDocument::collectAnnots(XfdfAnnotEditor& editor, int pageCount) {
  annots = std::make_unique<XfdfAnnotList>();
  for (int page = 1; page <= pageCount; ++page) {
    if (!editor.LockPage(page)) continue;
    const int count = editor.GetAnnotCount();
    for (int i = 0; i < count; ++i) {
      if (!isExported(editor, i)) continue;
      auto record = std::make_unique<XfdfAnnot>();
      record->fromAnnot(editor, i, page);
      // Subtypes the exchange does not carry leave valid at 0, and their records are dropped here.
      if (record->valid) annots->push_back(std::move(record));
    }
    editor.UnlockPage();
  }
  return static_cast<int>(annots->size());
}

}  // namespace kv::xfdf
