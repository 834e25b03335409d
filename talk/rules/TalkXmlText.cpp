/*
 * Writes XML as UTF-8 text straight into out_, with open_ as the stack of unfinished elements.
 * Start leaves its tag without the closing ">" and sets startOpen_; attributes are accepted only
 * in that state, and the next child, text or CDATA section completes the tag. Each Start needs a
 * matching End, which closes the innermost element.
 */
#include "talk/rules/TalkXmlText.h"

#include <cstdint>

#include "engine/core/base/Utf8.h"

namespace kv::talk {

namespace {

// Every unit from 0x80 up is accepted, which is looser than the XML name rules but lets names in
// other scripts through.
bool IsNameStart(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L':' ||
         static_cast<std::uint32_t>(c) >= 0x80;
}

bool IsNameChar(wchar_t c) { return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.'; }

// The code point at text[*at] (a surrogate pair read whole, *at moved past its first half);
// what XML cannot carry is U+FFFD.
std::uint32_t CodePoint(std::wstring_view text, size_t* at) {
  std::uint32_t c = static_cast<std::uint32_t>(text[*at]);
  if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && *at + 1 < text.size()) {
    const std::uint32_t low = static_cast<std::uint32_t>(text[*at + 1]);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      // Leaves the index on the second half; the ++i of the calling loop then moves past it.
      ++*at;
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  // A lone surrogate lies in the gap between 0xD7FF and 0xE000 and is therefore replaced.
  const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                       (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
  return allowed ? c : 0xFFFD;
}

}  // namespace

bool IsXmlName(std::wstring_view name) {
  if (name.empty() || !IsNameStart(name[0])) return false;
  for (wchar_t c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

void XmlTextWriter::Declaration() { out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"; }

void XmlTextWriter::CloseStartTag() {
  if (startOpen_) {
    out_ += '>';
    startOpen_ = false;
  }
}

void XmlTextWriter::AppendEscaped(std::wstring_view text, bool attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t c = CodePoint(text, &i);
    switch (c) {
      case '&':
        out_ += "&amp;";
        break;
      case '<':
        out_ += "&lt;";
        break;
      case '>':
        out_ += "&gt;";
        break;
      case '"':
        out_ += attribute ? "&quot;" : "\"";
        break;
      // Kept as they are through the reader's normalisation of attribute values.
      case '\t':
        out_ += attribute ? "&#9;" : "\t";
        break;
      case '\n':
        out_ += attribute ? "&#10;" : "\n";
        break;
      case '\r':
        // Written as a reference in text too, because an XML parser turns a raw carriage return
        // into a line feed.
        out_ += "&#13;";
        break;
      default:
        appendUtf8(out_, c);
    }
  }
}

void XmlTextWriter::Start(std::wstring_view name) {
  CloseStartTag();
  out_ += '<';
  AppendEscaped(name, false);
  // Keeps its own copy of the name, since End needs it after the caller's view may be gone.
  open_.emplace_back(name);
  startOpen_ = true;
}

void XmlTextWriter::Attribute(std::wstring_view name, std::wstring_view value) {
  if (!startOpen_) return;
  out_ += ' ';
  AppendEscaped(name, false);
  out_ += "=\"";
  AppendEscaped(value, true);
  out_ += '"';
}

void XmlTextWriter::Text(std::wstring_view text) {
  if (open_.empty()) return;
  // Runs even for an empty text, so Start, Text of "" and End give "<a></a>" instead of "<a/>".
  CloseStartTag();
  AppendEscaped(text, false);
}

void XmlTextWriter::CData(std::wstring_view text) {
  if (open_.empty()) return;
  CloseStartTag();
  out_ += "<![CDATA[";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, L"]]>") == 0) {
      // Ends one section after "]]" and opens the next before ">", so a reader that joins both
      // gets the original three characters back.
      out_ += "]]]]><![CDATA[>";
      // Together with the loop's ++i this skips all three units.
      i += 2;
      continue;
    }
    appendUtf8(out_, CodePoint(text, &i));
  }
  out_ += "]]>";
}

void XmlTextWriter::End() {
  if (open_.empty()) return;
  // A tag still open here means that the element had no content.
  if (startOpen_) {
    out_ += "/>";
    startOpen_ = false;
  } else {
    out_ += "</";
    AppendEscaped(open_.back(), false);
    out_ += '>';
  }
  open_.pop_back();
}

}  // namespace kv::talk
