/*
 * Computes a note window's geometry, caption colour and texts from plain values, without touching
 * a window or keeping state between calls. Rectangles go in and come out by value, so the caller
 * applies the results. The stamp functions build on each other: stampParts cuts the text,
 * stampDateText joins the parts, and replyItemText puts that date into a list line.
 * noteTextForEdit and noteTextFromEdit are used as a pair around an edit control, which needs CR
 * LF line breaks.
 */
#include "panels/dialogs/PopupNoteRules.h"

#include <algorithm>

namespace kv::panels {

NoteSize noteInitialSize(size_t authorChars, int widthLimit) {
  // The character count is capped at 16,777,216, so the width is at most 67,109,014 and fits an
  // int even when no limit applies.
  const long long wanted = 150 + 4ll * static_cast<long long>(std::min<size_t>(authorChars, 1u << 24));
  long long width = wanted;
  // A limit below 150 is ignored, so the width never falls under the minimum; 10 characters ask
  // for 190, which a limit of 170 cuts to 170.
  if (widthLimit >= kNoteMinTrackWidth) width = std::min<long long>(width, widthLimit);
  return NoteSize{static_cast<int>(width), 120};
}

uint32_t noteCaptionColor(uint32_t background) {
  const int r = static_cast<int>(background & 0xFF), g = static_cast<int>((background >> 8) & 0xFF),
            b = static_cast<int>((background >> 16) & 0xFF);
  // The brightest channel decides: pure yellow gives least 0 and black text, while a grey of 40,
  // 40, 40 gives 215 and white text.
  const int least = std::min({255 - r, 255 - g, 255 - b});
  return least < 200 ? 0x000000u : 0xFFFFFFu;
}

NoteLayout noteLayout(int clientWidth, int clientHeight, int editTop, const NoteRect& titleStatic,
                      const NoteRect& authorStatic, const NoteRect& dateStatic, bool hasCloseBox) {
  NoteLayout l;
  l.edit = NoteRect{8, editTop, 8 + (clientWidth - 16), clientHeight - 8};
  // A client area too small for the edit gives it zero height or width instead of a negative one.
  if (l.edit.bottom < l.edit.top) l.edit.bottom = l.edit.top;
  if (l.edit.right < l.edit.left) l.edit.right = l.edit.left;
  l.closeBox = NoteRect{clientWidth - 4 - 15, 4, clientWidth - 4, 4 + 15};
  l.title = titleStatic;
  l.title.right = (hasCloseBox ? l.closeBox.left : 0) - 2;
  l.author = authorStatic;
  l.author.right = clientWidth / 2;
  l.date = dateStatic;
  l.date.left = clientWidth / 2;
  l.date.right = clientWidth - 8;
  return l;
}

int noteSizingCorner(int clientWidth, int clientHeight, int x, int y) {
  if (y < clientHeight - 20 || y >= clientHeight) return 0;
  if (x >= clientWidth - 20 && x < clientWidth) return 17;
  if (x >= 0 && x < 20) return 16;
  return 0;
}

NoteRect keepNoteInside(const NoteRect& proposed, const NoteRect& bounds) {
  NoteRect r = proposed;
  const int w = r.width(), h = r.height();
  // The size is kept and only one edge per axis is corrected, so a window wider than the bounds
  // that passes their right edge ends there and sticks out on the left.
  if (r.right > bounds.right) {
    r.right = bounds.right;
    r.left = r.right - w;
  } else if (r.left < bounds.left) {
    r.left = bounds.left;
    r.right = r.left + w;
  }
  if (r.bottom > bounds.bottom) {
    r.bottom = bounds.bottom;
    r.top = r.bottom - h;
  } else if (r.top < bounds.top) {
    r.top = bounds.top;
    r.bottom = r.top + h;
  }
  return r;
}

namespace {

// The characters [from, from + count) of the text, clamped to its length.
std::wstring mid(const std::wstring& text, size_t from, size_t count) {
  // substr throws when the start lies past the end, so short stamps are answered here.
  if (from >= text.size()) return std::wstring();
  return text.substr(from, count);
}

}  // namespace

StampParts stampParts(const std::wstring& stamp) {
  return StampParts{mid(stamp, 0, 4), mid(stamp, 4, 2), mid(stamp, 6, 2), mid(stamp, 8, 2),
                    mid(stamp, 10, 2)};
}

std::wstring stampDateText(const std::wstring& stamp) {
  const StampParts p = stampParts(stamp);
  return p.year + L"-" + p.month + L"-" + p.day + L" " + p.hour + L":" + p.minute;
}

std::wstring replyItemText(const std::wstring& talkerName, const std::wstring& stamp, bool hasInput,
                           const std::wstring& value) {
  std::wstring text;
  if (!talkerName.empty()) text = L"[" + talkerName + L"] ";
  text += L"[" + stampDateText(stamp) + L"]";
  if (hasInput) {
    text += L" ";
    const size_t cut = value.find_first_of(L"\r\n");
    // A value that begins with a line break is added whole, because cutting it there would leave
    // only the dots.
    if (cut != std::wstring::npos && cut > 0)
      text += value.substr(0, cut) + L"...";
    else
      text += value;
  }
  return text;
}

std::wstring noteTextForEdit(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + 8);
  for (wchar_t c : text) {
    // Dropping each CR first keeps an existing CR LF from becoming CR CR LF.
    if (c == L'\r') continue;
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

std::wstring noteTextFromEdit(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r') {
      out += L'\n';
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void notePopupRect(double x, double y, int width, int height, double out[4]) {
  out[0] = x;
  // Page space has y growing upwards, so the note's point is the top-left corner and the rectangle
  // hangs below it.
  out[1] = y - height;
  out[2] = x + width;
  out[3] = y;
}

}  // namespace kv::panels
