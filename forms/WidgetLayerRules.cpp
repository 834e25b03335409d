#include "forms/WidgetLayerRules.h"

#include <cctype>
#include <climits>
#include <cstring>

WidgetTint widgetTintOverWhite(int r, int g, int b) {
  auto over = [](int c) { return 255 - (255 - c) * 100 / 255; };
  return WidgetTint{over(r), over(g), over(b)};
}

WidgetTint normalFieldTint() { return widgetTintOverWhite(120, 200, 255); }
WidgetTint requiredFieldTint() { return widgetTintOverWhite(255, 200, 120); }

void applyHighlightCode(int value, bool* highlightFields, bool* showFocusFrame) {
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
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string focusTargetOf(const std::vector<std::string>& parts) {
  for (size_t i = 1; i < parts.size(); ++i)
    if (parts[i].compare(0, 6, "focus=") == 0) return parts[i].substr(6);
  return std::string();
}

int nextFocusSlot(const std::vector<FocusSlot>& slots, int pageCount, int page, int position, bool forward,
                  bool wrap) {
  if (slots.empty() || pageCount < 1) return 0;
  if (page < 1 || page > pageCount) page = 1;
  // The start page after (before) the position, then every other page in turn.
  if (forward) {
    for (const FocusSlot& s : slots)
      if (s.page == page && s.position > position) return s.objNum;
  } else {
    for (auto it = slots.rbegin(); it != slots.rend(); ++it)
      if (it->page == page && (position < 0 || it->position < position)) return it->objNum;
  }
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
