// One annotation record of an XFDF file: the nine markup types the viewer exchanges (with
// their popups), written as and read from one child element of "annots".
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "writer/exchange/XfdfElement.h"
#include "writer/exchange/XfdfRules.h"

namespace kv::xfdf {

// Type codes of the records; 15 is the private rectangle-scrap subtype, which has no element.
enum AnnotTypeCode {
  annotHighlight = 1,
  annotNote = 2,
  annotLine = 3,
  annotUnderline = 5,
  annotSquare = 6,
  annotCircle = 7,
  annotInk = 8,
  annotStrikeOut = 9,
  annotFreeText = 10,
  annotRectScrap = 15,
};

// The element name of a type code, null for a type without one.
const wchar_t* elementNameOfType(int type);
// The type code of an element name (exact, case-sensitive), 0 for none.
int typeOfElementName(std::wstring_view name);
// The PDF subtype of a type code, null for none.
const char* subtypeOfType(int type);
// The type code of a PDF subtype, 0 for one the exchange does not carry.
int typeOfSubtype(std::string_view subtype);

class XfdfAnnotEditor;

class XfdfAnnot {
public:
  // Fills the record from annotation index of the editor's locked page; valid stays 0 for a
  // subtype the exchange does not carry.
  void fromAnnot(XfdfAnnotEditor& editor, int index, int pageNumber);
  // Creates the annotation on its page, or updates the one whose "NM" is the record's name,
  // else an unnamed one of its kind at its place that no earlier record of the same import
  // took; answers its index on the page, -1 when the page cannot be locked or creation failed.
  // taken (page, index) gathers what one import's records created or updated (indices stay,
  // as new annotations are appended); without it every unnamed one of the kind may be found.
  int apply(XfdfAnnotEditor& editor, std::set<std::pair<int, int>>* taken = nullptr) const;
  // Fills the record from one child element of "annots"; valid stays 0 for an unknown name.
  void readElement(const XfdfElement& element);
  // Appends the record's element to parent ("annots"); 1 when written, 0 for a type without
  // an element.
  int writeElement(XfdfElement& parent) const;

  int type = 0;
  int page = 1;
  int32_t color = kNoColor;
  std::wstring modDate;
  int flags = 0;
  std::wstring name;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::wstring title;
  std::wstring creationDate;
  double opacity = 1.0;
  std::wstring subject;
  double borderWidth = 0;
  std::vector<double> dashes;
  int borderStyle = 0;
  int32_t interiorColor = kNoColor;
  std::wstring contents;
  int32_t popupColor = kNoColor;
  std::wstring popupDate;
  int popupFlags = 0;
  std::wstring popupName;
  double popupX1 = 0, popupY1 = 0, popupX2 = 0, popupY2 = 0;
  std::wstring popupTitle;
  int popupOpen = 0;
  double lineStart[2] = {0, 0}, lineEnd[2] = {0, 0};
  // Each stroke as x, y pairs.
  std::vector<std::vector<double>> inkList;
  // The quadrilateral points of text markups as x, y numbers.
  std::vector<double> points;
  std::wstring intent;
  std::wstring defaultStyle;
  std::wstring defaultAppearance;
  int valid = 0;
};

}  // namespace kv::xfdf
