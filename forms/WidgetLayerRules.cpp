/*
 * Works out values for form widgets from plain arguments: colours, switch states, parsed commands,
 * the next focus stop, editor geometry and form-data text. No function keeps state between calls;
 * results come back by return value or, for the highlight code and the script, through the
 * caller's pointers. A command text is first cut by splitCommandText, whose parts focusTargetOf
 * then searches. The script parser and the editor plan bound their numbers before narrowing them
 * to int, so an oversized input ends at a limit.
 */
#include "forms/WidgetLayerRules.h"

#include <cctype>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

WidgetTint widgetTintOverWhite(int r, int g, int b) {
  auto over = [](int c) { return 255 - (255 - c) * 100 / 255; };
  return WidgetTint{over(r), over(g), over(b)};
}

// The integer division drops the fraction: for 120, 135 * 100 / 255 is 52, which leaves 203, so
// this tint is (203, 234, 255).
WidgetTint normalFieldTint() { return widgetTintOverWhite(120, 200, 255); }
WidgetTint requiredFieldTint() { return widgetTintOverWhite(255, 200, 120); }

void applyHighlightCode(int value, bool* highlightFields, bool* showFocusFrame) {
  // Negative values take this branch too and switch the highlight on, as just 0 and 2 are singled
  // out.
  if (value < 100)
    *highlightFields = value == 2 ? !*highlightFields : value != 0;
  else
    *showFocusFrame = value == 102 ? !*showFocusFrame : value != 100;
}

bool parseSetScore(const char* text, bool* hasScore, int* score) {
  static const char prefix[] = "tavro_qa_set_score(";
  *hasScore = false;
  *score = 0;
  if (!text || strncmp(text, prefix, sizeof prefix - 1) != 0) return false;
  // The parts between "(", "," and ")": the name, the target, the score.
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = text; *p; ++p) {
    if (*p == '(' || *p == ',' || *p == ')') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  if (!part.empty()) parts.push_back(part);
  if (parts.size() < 2) return true;
  // The second part: a decimal integer, saturated rather than wrapped when it is too long.
  const char* s = parts[1].c_str();
  while (isspace((unsigned char)*s)) ++s;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  long long v = 0;
  bool digits = false;
  for (; *s >= '0' && *s <= '9'; ++s) {
    digits = true;
    // Once v is past INT_MAX + 1, further digits are read but not added, so v cannot overflow and
    // the clamp below sees a value already out of range.
    if (v <= (long long)INT_MAX + 1) v = v * 10 + (*s - '0');
  }
  if (!digits) return true;
  if (negative) v = -v;
  *score = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
  *hasScore = true;
  return true;
}

std::vector<std::string> splitCommandText(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(';', start);
    // An empty text gives one empty part and "a;" gives two, so the result has at least one
    // element.
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string focusTargetOf(const std::vector<std::string>& parts) {
  // The search starts after part 0, so a "focus=" there is not taken; of several, the first wins.
  for (size_t i = 1; i < parts.size(); ++i)
    if (parts[i].compare(0, 6, "focus=") == 0) return parts[i].substr(6);
  return std::string();
}

int nextFocusSlot(const std::vector<FocusSlot>& slots, int pageCount, int page, int position, bool forward,
                  bool wrap) {
  if (slots.empty() || pageCount < 1) return 0;
  // A page out of range counts as page 1, while position is kept as given.
  if (page < 1 || page > pageCount) page = 1;
  // The start page after (before) the position, then every other page in turn.
  if (forward) {
    for (const FocusSlot& s : slots)
      if (s.page == page && s.position > position) return s.objNum;
  } else {
    // slots are sorted, so walking them backwards makes the first match the nearest one before
    // position.
    for (auto it = slots.rbegin(); it != slots.rend(); ++it)
      if (it->page == page && (position < 0 || it->position < position)) return it->objNum;
  }
  // Steps 1 to pageCount - 1 visit the other pages once each. From page 2 of 5, step 4 forward
  // gives (1 + 4) % 5 + 1 = 1 and step 3 back gives (1 - 3 + 5) % 5 + 1 = 4; adding pageCount
  // keeps the remainder from going negative.
  for (int step = 1; step < pageCount; ++step) {
    int p = forward ? (page - 1 + step) % pageCount + 1 : (page - 1 - step + pageCount) % pageCount + 1;
    if (forward) {
      for (const FocusSlot& s : slots)
        if (s.page == p) return s.objNum;
    } else {
      for (auto it = slots.rbegin(); it != slots.rend(); ++it)
        if (it->page == p) return it->objNum;
    }
  }
  if (!wrap) return 0;
  // Back on the start page, from its other end: a lone widget finds itself.
  if (forward) {
    for (const FocusSlot& s : slots)
      if (s.page == page) return s.objNum;
  } else {
    for (auto it = slots.rbegin(); it != slots.rend(); ++it)
      if (it->page == page) return it->objNum;
  }
  return 0;
}

InPlaceEditorPlan planInPlaceEditor(const InPlaceEditorInput& in) {
  InPlaceEditorPlan p;
  // NaN and infinity become 0, because converting them to int further down would be undefined.
  auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  double x0 = finite(in.rect[0]), y0 = finite(in.rect[1]), x1 = finite(in.rect[2]), y1 = finite(in.rect[3]);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  double border = finite(in.borderWidth);
  double inset = in.hasBorderColor ? 2 * border : 1;
  p.inset[0] = x0 + inset, p.inset[1] = y0 + inset, p.inset[2] = x1 - inset, p.inset[3] = y1 - inset;
  double dpi = finite(in.dpi) > 0 ? in.dpi : 96;
  double pixels = border / (72 / dpi);
  // 2 points at 96 dpi are 2 / 0.75 = 2.67, cut to 2 pixels; the result stays within 1 to 1000.
  p.borderPixels = pixels >= 1 && pixels < 1000 ? (int)pixels : pixels >= 1000 ? 1000 : 1;
  auto tenths = [](double points) {
    double v = 10 * points;
    return v > 1e8 ? 100000000 : v < -1e8 ? -100000000 : (int)v;
  };
  p.boxWidth = tenths(p.inset[2] - p.inset[0]);
  p.boxHeight = tenths(p.inset[3] - p.inset[1]);
  // Widened to long long so that the difference of two ints cannot overflow. Page 0 with widget 90
  // gives -90, then 270, and the sides are exchanged.
  long long turn = ((long long)in.pageRotation - in.widgetRotation) % 360;
  if (turn < 0) turn += 360;
  if (turn == 90 || turn == 270) std::swap(p.boxWidth, p.boxHeight);
  double size = finite(in.fontSize);
  bool multiLine = (in.fieldFlags & 4096) != 0;
  p.fontHeight = tenths(size);
  // A size of 0 falls back to 12 points, or to the box height on a single line. That height is
  // read after the exchange of sides, so this must stay below it.
  if (p.fontHeight == 0) p.fontHeight = multiLine ? 120 : p.boxHeight;
  double rounded = std::floor(size + 0.5);
  p.fontPoints = rounded > 10000 ? 10000 : rounded < 0 ? 0 : (int)rounded;
  // Alignment 1 on a single line with a size set gives 0x1 | 0x400 | 0x24 | 0x8000000 = 0x8000425;
  // with size 0 the last bit stays off.
  uint32_t flags = (uint32_t)(in.alignment == 1 ? 0x1 : in.alignment == 2 ? 0x2 : 0) | 0x400;
  if (!multiLine) {
    flags |= 0x20 | 0x04;
    if (size != 0) flags |= 0x8000000;
  }
  p.layoutFlags = flags;
  return p;
}

bool hidesAppearanceWhileEditing(bool textOrCombo, bool hasBackground, bool valueEmpty) {
  return textOrCombo && !hasBackground && !valueEmpty;
}

std::wstring editedFieldText(int field, const std::wstring& text) {
  return std::to_wstring(field) + L"|" + text;
}

std::wstring formXmlForDocument(const std::wstring& xml) {
  std::wstring body = xml;
  auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? (wchar_t)(c - L'A' + L'a') : c; };
  bool declared = body.size() >= 6;
  // The comparison ignores the case of ASCII letters and ends at the first mismatch; the length
  // test above keeps body[i] in range.
  for (size_t i = 0; declared && i < 5; ++i) declared = lower(body[i]) == L"<?xml"[i];
  if (declared) {
    const size_t end = body.find(L"?>");
    if (end != std::wstring::npos) {
      size_t from = end + 2;
      while (from < body.size() &&
             (body[from] == L'\r' || body[from] == L'\n' || body[from] == L'\t' || body[from] == L' '))
        ++from;
      body.erase(0, from);
    }
  }
  return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

std::wstring formDataExtension(const std::wstring& path, bool withDot) {
  const size_t dot = path.rfind(L'.');
  std::wstring ext;
  if (withDot) {
    ext = dot != std::wstring::npos && dot != 0 ? path.substr(dot) : path;
  } else if (dot != std::wstring::npos) {
    ext = path.substr(dot + 1);
  }
  for (wchar_t& c : ext)
    if (c >= L'A' && c <= L'Z') c = (wchar_t)(c - L'A' + L'a');
  const wchar_t* known[] = {L"fdf", L"xfdf", L"xml"};
  // This list is the filter: a dot in a folder name, as in a.b/c, leaves "b/c" in ext, which
  // matches nothing.
  for (const wchar_t* k : known)
    if (ext == (withDot ? std::wstring(L".") + k : std::wstring(k))) return ext;
  return std::wstring();
}
