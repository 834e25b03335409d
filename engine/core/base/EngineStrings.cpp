/*
 * Looks up engine messages by number and returns them as UTF-16BE text strings owned by the
 * caller. The texts come from the installed table, or from the built-in one while none is
 * installed. Loading converts the text directly; formatting turns it into UTF-8, runs it through
 * vsnprintf and decodes the result, so string arguments are expected in UTF-8.
 */
#include "engine/core/base/EngineStrings.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Utf8.h"

namespace {

// The texts the engine falls back on before the application installs its string table.
class BuiltInEngineStrings : public EngineStrings {
public:
  const char16_t* getText(int id) override {
    switch (id) {
      case engineStringUnsupportedSecurity:
        return u"Unsupported version/revision(%d/%d) of the standard security.";
      case engineStringStandardSecurityName:
        return u"Standard Security(Password Security)";
      case engineStringBadSecurityInfo:
        return u"The security information of the document was wrong or you have no permission to open the "
               u"document.";
      default:
        // Both public functions turn a null text into an empty string.
        return nullptr;
    }
  }
};

BuiltInEngineStrings builtIn;
// Atomic, so that one thread may install a table while others look texts up.
std::atomic<EngineStrings*> installedTable{nullptr};

void appendUnit(ByteString* out, unsigned unit) {
  out->append((char)((unit >> 8) & 0xFF));
  out->append((char)(unit & 0xFF));
}

// UTF-16 units as a PDF text string (mark FE FF, units high byte first).
ByteString* textString(const char16_t* text) {
  ByteString* out = new ByteString();
  if (!text || !*text) return out;
  out->append('\xFE')->append('\xFF');
  for (const char16_t* p = text; *p; ++p) appendUnit(out, *p);
  return out;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p; ++p) {
    unsigned long c = *p;
    // Looking at p[1] is within bounds, since the text ends with a zero unit. D83D DE00 gives
    // 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, (unsigned)c);
  }
  return out;
}

// UTF-8 to a PDF text string; a byte that does not start a valid sequence becomes U+FFFD.
ByteString* textStringFromUtf8(const std::string& text) {
  ByteString* out = new ByteString();
  if (text.empty()) return out;
  out->append('\xFE')->append('\xFF');
  size_t i = 0, n = text.size();
  while (i < n) {
    unsigned char b = (unsigned char)text[i];
    unsigned long c = 0xFFFD;
    // The lead byte tells how many bytes follow; -1 marks one that cannot start a sequence.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra == 0) {
      c = b;
    } else if (extra > 0 && i + (size_t)extra < n) {
      // The mask keeps the value bits of the lead byte: five, four or three for one, two or three
      // following bytes. E2 82 AC starts with 2, then becomes 0x82 and 0x20AC.
      unsigned long v = b & (0x3F >> extra);
      bool good = true;
      for (int k = 1; k <= extra; ++k) {
        unsigned char t = (unsigned char)text[i + (size_t)k];
        if ((t & 0xC0) != 0x80) good = false;
        v = (v << 6) | (t & 0x3F);
      }
      if (good && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
        c = v;
        // Only a good sequence is skipped whole. After a bad one just its first byte is passed, so
        // the next byte is examined afresh.
        i += (size_t)extra;
      }
    }
    ++i;
    if (c >= 0x10000) {
      c -= 0x10000;
      appendUnit(out, 0xD800 | (unsigned)(c >> 10));
      appendUnit(out, 0xDC00 | (unsigned)(c & 0x3FF));
    } else {
      appendUnit(out, (unsigned)c);
    }
  }
  return out;
}

}  // namespace

// Returns the table installed before, or null; nothing is deleted here. Installing null brings the
// built-in texts back.
EngineStrings* EngineStrings::install(EngineStrings* table) { return installedTable.exchange(table); }

EngineStrings* EngineStrings::installed() {
  EngineStrings* table = installedTable.load();
  return table ? table : &builtIn;
}

ByteString* LoadEngineString(int id) { return textString(EngineStrings::installed()->getText(id)); }

ByteString* FormatEngineString(int id, ...) {
  const char16_t* text = EngineStrings::installed()->getText(id);
  if (!text || !*text) return new ByteString();
  std::string format = toUtf8(text);
  va_list args;
  va_start(args, id);
  va_list again;
  // The measuring call uses up its list, so the writing call needs a second one.
  va_copy(again, args);
  int n = vsnprintf(nullptr, 0, format.c_str(), args);
  va_end(args);
  std::string result;
  if (n > 0) {
    // n leaves out the NUL that vsnprintf also writes. If n is zero or negative, the result stays
    // empty and gets no FE FF mark.
    std::vector<char> buffer((size_t)n + 1);
    vsnprintf(buffer.data(), buffer.size(), format.c_str(), again);
    result.assign(buffer.data(), (size_t)n);
  }
  va_end(again);
  return textStringFromUtf8(result);
}
