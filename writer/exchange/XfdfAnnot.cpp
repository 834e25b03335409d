/*
 * Turns annotation records into XFDF elements and back. One table ties each type code to its
 * element name and PDF subtype, and the lookup functions search it in either direction.
 * writeElement() uses it to choose the element, then adds attributes and text children, leaving
 * out most values that are empty or unset. readElement() uses it to recognise an element and fills
 * the record with defaults where an attribute is missing or unreadable. The two are not exact
 * mirrors: reading accepts popup details and an intent on more types than writing puts out.
 */
#include "writer/exchange/XfdfAnnot.h"

namespace kv::xfdf {

namespace {

struct TypeRow {
  int type;
  const wchar_t* element;
  const char* subtype;
};

// A type listed here can be written and read. The rectangle scrap is left out on purpose: it has a
// subtype but no element, so the two subtype functions handle it themselves.
const TypeRow kTypes[] = {
    {annotHighlight, L"highlight", "Highlight"},
    {annotNote, L"text", "Text"},
    {annotLine, L"line", "Line"},
    {annotUnderline, L"underline", "Underline"},
    {annotSquare, L"square", "Square"},
    {annotCircle, L"circle", "Circle"},
    {annotInk, L"ink", "Ink"},
    {annotStrikeOut, L"strikeout", "StrikeOut"},
    {annotFreeText, L"freetext", "FreeText"},
};

void setIfNotEmpty(XfdfElement& e, const wchar_t* attrName, const std::wstring& value) {
  if (!value.empty()) e.setAttribute(attrName, value);
}

std::wstring rectText(double a, double b, double c, double d) {
  return formatNumber(a) + L',' + formatNumber(b) + L',' + formatNumber(c) + L',' + formatNumber(d);
}

void appendTextChild(XfdfElement& parent, const wchar_t* childName, const std::wstring& text) {
  if (text.empty()) return;
  if (auto c = parent.appendChild(childName)) c->setText(text);
}

std::wstring childText(const XfdfElement& e, const wchar_t* childName) {
  auto c = e.firstChild(childName);
  return c ? c->text() : std::wstring();
}

// The four numbers are parsed into a local array first, so text that is not a full rectangle
// leaves the caller's values untouched instead of half replaced.
void readRect(const XfdfElement& e, double& a, double& b, double& c, double& d) {
  double r[4];
  if (parseNumberTuple(e.attributeText(L"rect"), r, 4)) {
    a = r[0];
    b = r[1];
    c = r[2];
    d = r[3];
  }
}

}  // namespace

const wchar_t* elementNameOfType(int type) {
  for (const TypeRow& row : kTypes)
    if (row.type == type) return row.element;
  return nullptr;
}

// 0 can mean "none" because the type codes start at 1.
int typeOfElementName(std::wstring_view name) {
  for (const TypeRow& row : kTypes)
    if (name == row.element) return row.type;
  return 0;
}

const char* subtypeOfType(int type) {
  if (type == annotRectScrap) return "RectScrap";
  for (const TypeRow& row : kTypes)
    if (row.type == type) return row.subtype;
  return nullptr;
}

int typeOfSubtype(std::string_view subtype) {
  if (subtype == "RectScrap") return annotRectScrap;
  for (const TypeRow& row : kTypes)
    if (subtype == row.subtype) return row.type;
  return 0;
}

int XfdfAnnot::writeElement(XfdfElement& parent) const {
  // The name is looked up before anything is appended, so a type without an element leaves parent
  // unchanged.
  const wchar_t* elementName = elementNameOfType(type);
  if (!elementName) return 0;
  auto e = parent.appendChild(elementName);
  if (!e) return 0;
  e->setAttribute(L"page", std::to_wstring(page));
  setIfNotEmpty(*e, L"date", modDate);
  setIfNotEmpty(*e, L"name", name);
  setIfNotEmpty(*e, L"creationdate", creationDate);
  setIfNotEmpty(*e, L"title", title);
  setIfNotEmpty(*e, L"subject", subject);
  e->setAttribute(L"rect", rectText(x1, y1, x2, y2));
  e->setAttribute(L"opacity", formatNumber3(opacity));
  e->setAttribute(L"width", formatNumber3(borderWidth));
  if (!dashes.empty()) e->setAttribute(L"dashes", formatNumberList(dashes.data(), dashes.size()));
  // kNoColor is expressed by leaving the attribute out, which keeps "no color" apart from black.
  if (color != kNoColor) e->setAttribute(L"color", formatColor(color));
  if (interiorColor != kNoColor) e->setAttribute(L"interior-color", formatColor(interiorColor));
  e->setAttribute(L"style", styleWord(borderStyle));
  if (type == annotLine) {
    e->setAttribute(L"start", formatNumber(lineStart[0]) + L',' + formatNumber(lineStart[1]));
    e->setAttribute(L"end", formatNumber(lineEnd[0]) + L',' + formatNumber(lineEnd[1]));
  }
  if (flags) e->setAttribute(L"flags", flagWords(flags));
  if (!points.empty()) e->setAttribute(L"coords", formatNumberList(points.data(), points.size()));
  if (type == annotFreeText) setIfNotEmpty(*e, L"intent", intent);

  if (type == annotFreeText) {
    appendTextChild(*e, L"defaultstyle", defaultStyle);
    appendTextChild(*e, L"defaultappearance", defaultAppearance);
  }
  appendTextChild(*e, L"contents", contents);
  if (type == annotInk) {
    // Each stroke becomes one "gesture" child, in drawing order.
    if (auto list = e->appendChild(L"inklist"))
      for (const auto& stroke : inkList)
        if (auto gesture = list->appendChild(L"gesture")) gesture->setText(formatGesture(stroke));
  }
  // Only an open popup is written; a closed one leaves no trace in the file. Its color, date, name
  // and title are not written either, although readElement() takes them.
  if (popupOpen) {
    if (auto popup = e->appendChild(L"popup")) {
      popup->setAttribute(L"rect", rectText(popupX1, popupY1, popupX2, popupY2));
      if (popupFlags) popup->setAttribute(L"flags", flagWords(popupFlags));
      popup->setAttribute(L"open", L"yes");
    }
  }
  return 1;
}

// Meant for a fresh record: an unknown element returns with valid and the other fields as they
// were, and start, end and rectangle values that do not parse keep what the record held.
void XfdfAnnot::readElement(const XfdfElement& e) {
  type = typeOfElementName(e.name());
  if (!type) return;
  // 0 and a missing page mean the first page; a page no document has stays unusable.
  double pageNumber = 0;
  if (!parseNumber(e.attributeText(L"page"), pageNumber)) pageNumber = 1;
  // The range is tested before the cast, since converting a double that does not fit an int is
  // undefined. So 3.7 gives page 3, 0.5 and -0.4 give 1, and -2, 2147483647 or a NaN give -1.
  page = pageNumber >= 1 && pageNumber < 2147483647.0 ? static_cast<int>(pageNumber)
         : pageNumber > -1 && pageNumber < 1          ? 1
                                                      : -1;
  color = readColor(e.attributeText(L"color"));
  interiorColor = readColor(e.attributeText(L"interior-color"));
  modDate = e.attributeText(L"date");
  name = e.attributeText(L"name");
  title = e.attributeText(L"title");
  creationDate = e.attributeText(L"creationdate");
  subject = e.attributeText(L"subject");
  intent = e.attributeText(L"intent");
  flags = parseFlagWords(e.attributeText(L"flags"));
  readRect(e, x1, y1, x2, y2);
  if (!parseNumber(e.attributeText(L"opacity"), opacity)) opacity = 1.0;
  if (!parseNumber(e.attributeText(L"width"), borderWidth)) borderWidth = 0;
  std::wstring dashText;
  // The null pointer lets parseDashes() tell a missing attribute from an empty one.
  dashes = parseDashes(e.attribute(L"dashes", dashText) ? &dashText : nullptr);
  borderStyle = parseStyleWord(e.attributeText(L"style"));
  double pair[2];
  if (parseNumberTuple(e.attributeText(L"start"), pair, 2)) lineStart[0] = pair[0], lineStart[1] = pair[1];
  if (parseNumberTuple(e.attributeText(L"end"), pair, 2)) lineEnd[0] = pair[0], lineEnd[1] = pair[1];
  points = parseNumberList(e.attributeText(L"coords"));
  contents = childText(e, L"contents");
  defaultStyle = childText(e, L"defaultstyle");
  defaultAppearance = childText(e, L"defaultappearance");
  // Emptied first so that strokes from an earlier read are not kept. Children that are not
  // gestures, and gestures without points, are dropped.
  inkList.clear();
  if (auto list = e.firstChild(L"inklist")) {
    for (size_t i = 0, n = list->childCount(); i < n; ++i) {
      auto gesture = list->child(i);
      if (!gesture || gesture->name() != L"gesture") continue;
      std::vector<double> stroke = parseGesture(gesture->text());
      if (!stroke.empty()) inkList.push_back(std::move(stroke));
    }
  }
  if (auto popup = e.firstChild(L"popup")) {
    popupColor = readColor(popup->attributeText(L"color"));
    popupDate = popup->attributeText(L"date");
    popupFlags = parseFlagWords(popup->attributeText(L"flags"));
    popupName = popup->attributeText(L"name");
    popupTitle = popup->attributeText(L"title");
    readRect(*popup, popupX1, popupY1, popupX2, popupY2);
    const std::wstring open = popup->attributeText(L"open");
    // Files may say "true" or "yes", while writeElement() uses "yes". Any other text means closed.
    popupOpen = open == L"true" || open == L"yes";
  }
  // Set last, and it vouches only for a known element name: the page may still be -1.
  valid = 1;
}

}  // namespace kv::xfdf
