/*
 * Compares an object of ours with the JSON value a peer program gave for it, and explains the
 * first difference found. sameValue chooses the rule by our object's type and calls itself for
 * array items, while dictionaries and stream dictionaries go through sameDict, which calls back
 * into sameValue. The reason is written at the innermost mismatch, and each level puts its key or
 * index in front on the way out, giving text such as "/Kids: [2] boolean". When the values are
 * equal, why is left untouched.
 */
#include "tests/support/PeerCompare.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfDocEncoding.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"
#include "engine/core/base/Utf8.h"

namespace {

// A PDF text string as UTF-8, the way the peer shows strings it takes for text.
std::string textAsUtf8(const std::string& b) {
  std::string out;
  size_t n = b.size();
  // The leading bytes choose the decoding: FE FF or FF FE means UTF-16 in that byte order, EF BB
  // BF means UTF-8, and without a mark each byte is read as PDFDocEncoding.
  bool be = n >= 2 && (unsigned char)b[0] == 0xFE && (unsigned char)b[1] == 0xFF;
  bool le = n >= 2 && (unsigned char)b[0] == 0xFF && (unsigned char)b[1] == 0xFE;
  if (be || le) {
    // Starts after the mark and takes whole pairs, so an odd last byte is ignored.
    for (size_t i = 2; i + 1 < n; i += 2) {
      unsigned u = be ? ((unsigned char)b[i] << 8) | (unsigned char)b[i + 1]
                      : ((unsigned char)b[i + 1] << 8) | (unsigned char)b[i];
      if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
        unsigned low = be ? ((unsigned char)b[i + 2] << 8) | (unsigned char)b[i + 3]
                          : ((unsigned char)b[i + 3] << 8) | (unsigned char)b[i + 2];
        if (low >= 0xDC00 && low < 0xE000) {
          // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
          // extra step of i skips the low half, which would otherwise be written a second time by
          // itself.
          u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      appendUtf8(out, u);
    }
    return out;
  }
  if (n >= 3 && (unsigned char)b[0] == 0xEF && (unsigned char)b[1] == 0xBB && (unsigned char)b[2] == 0xBF) {
    return b.substr(3);
  }
  for (unsigned char c : b) {
    unsigned u = pdfDocEncodingToUnicode(c);
    appendUtf8(out, u ? u : c);  // the peer passes undefined codes through
  }
  return out;
}

// The -1 for other characters is what lets unescapeName tell a real escape from a plain #.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The peer writes names with #xx escapes.
std::string unescapeName(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must exist and be hex, otherwise the # stays as it is: "A#20B" becomes "A B",
    // while "A#2" is unchanged.
    if (s[i] == '#' && i + 2 < s.size() + 0 && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
      out += (char)(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Expects hex digits in pairs, in either case: "4a4B" gives "JK". A single digit left at the end
// is not used.
std::string hexBytes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out += (char)(hexDigit(s[i]) * 16 + hexDigit(s[i + 1]));
  return out;
}

// Returning false lets callers write "test || differ(...)", where the message is built only once
// the test has failed. A null why is allowed.
bool differ(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

std::string shorten(const std::string& s) { return s.size() > 60 ? s.substr(0, 60) + "..." : s; }

bool sameDict(PdfDict* d, const JsonValue& theirs, CrossRefTable* xref, std::string* why) {
  if (theirs.kind != JsonValue::Object) return differ(why, "dictionary against a non-object");
  int matched = 0;
  for (int i = 0; i < d->getLength(); ++i) {
    std::string key = std::string("/") + d->getKey(i);
    const JsonValue* v = nullptr;
    for (const auto& m : theirs.members) {
      // The peer's key may match as written or after unescaping. The search does not stop at a
      // hit, so the last matching member is the one compared.
      if (m.first == key || unescapeName(m.first) == key) v = &m.second;
    }
    if (!v) {
      // The peer drops keys whose value is null, also through a reference that leads nowhere.
      const PdfObject& value = d->entries[i].value;
      if (value.isNull()) continue;
      // Without a table the reference cannot be looked up, and the key then counts as missing.
      if (value.isRef() && xref) {
        PdfObject target;
        xref->fetch(value.getRefNum(), value.getRefGen(), &target);
        bool isNull = target.isNull();
        target.release();
        if (isNull) continue;
      }
      return differ(why, "key " + key + " missing on the peer's side");
    }
    ++matched;
    if (!sameValue(&d->entries[i].value, *v, xref, why)) {
      if (why) *why = key + ": " + *why;
      return false;
    }
  }
  int theirsNonNull = 0;
  for (const auto& m : theirs.members) {
    // A null member counts as absent: our /A 1 against /A 1 and /B null compares 1 with 1 and
    // passes.
    if (m.second.kind != JsonValue::Null) ++theirsNonNull;
  }
  if (theirsNonNull > matched) return differ(why, "the peer has keys that we lack");
  return true;
}

}  // namespace

bool sameValue(const PdfObject* ours, const JsonValue& theirs, CrossRefTable* xref, std::string* why) {
  switch (ours->type) {
    case pdfNull:
      return theirs.kind == JsonValue::Null || differ(why, "null against a value");
    case pdfBoolean:
      return (theirs.kind == JsonValue::Bool && theirs.boolean == ours->getBool()) || differ(why, "boolean");
    case pdfInteger:
    case pdfReal: {
      if (theirs.kind != JsonValue::Number) return differ(why, "number against " + shorten(theirs.text));
      double mine = ours->getNum();
      double peer = theirs.number();
      if (theirs.isInteger() && ours->isInt()) {
        long long p = strtoll(theirs.text.c_str(), nullptr, 10);
        // Keeps the low 32 bits of the peer's integer, so 4294967295 equals our -1. A mismatch
        // still goes on to the tolerance test below.
        if ((int)(unsigned)(unsigned long long)p == ours->getInt()) return true;
      }
      // The allowance is 0.000001 up to magnitude 1 and grows with the peer's number beyond that,
      // so 500 allows 0.0005.
      if (std::fabs(mine - peer) <= 1e-6 * std::fmax(1.0, std::fabs(peer))) return true;
      return differ(why, "number " + std::to_string(mine) + " against " + theirs.text);
    }
    case pdfString: {
      if (theirs.kind != JsonValue::String) return differ(why, "string against a non-string");
      std::string bytes(ours->getString()->data, (size_t)ours->getString()->length);
      if (theirs.text.compare(0, 2, "b:") == 0) {
        return hexBytes(theirs.text.substr(2)) == bytes ||
               differ(why, "string bytes " + shorten(theirs.text));
      }
      if (theirs.text.compare(0, 2, "u:") == 0) {
        // Our bytes are decoded first, so the same text matches whether the file stores it as
        // UTF-16 or PDFDocEncoding.
        return textAsUtf8(bytes) == theirs.text.substr(2) ||
               differ(why, "text string " + shorten(theirs.text));
      }
      return differ(why, "string against " + shorten(theirs.text));
    }
    case pdfName:
      if (theirs.kind == JsonValue::String && !theirs.text.empty() && theirs.text[0] == '/' &&
          (unescapeName(theirs.text.substr(1)) == ours->getName() ||
           theirs.text.substr(1) == ours->getName())) {
        return true;
      }
      return differ(why, std::string("name /") + ours->getName() + " against " + shorten(theirs.text));
    // Only the object and generation numbers are compared. Not fetching the target keeps circular
    // references from recursing without end.
    case pdfRef: {
      std::string ref = std::to_string(ours->getRefNum()) + " " + std::to_string(ours->getRefGen()) + " R";
      return (theirs.kind == JsonValue::String && theirs.text == ref) ||
             differ(why, ref + " against " + shorten(theirs.text));
    }
    case pdfArray: {
      PdfArray* a = ours->getArray();
      if (theirs.kind != JsonValue::Array) return differ(why, "array against a non-array");
      // Equal lengths are checked first because the loop indexes both lists with the same i.
      if ((size_t)a->getLength() != theirs.items.size()) {
        return differ(why, "array of " + std::to_string(a->getLength()) + " against " +
                               std::to_string(theirs.items.size()));
      }
      for (int i = 0; i < a->getLength(); ++i) {
        if (!sameValue(&a->items[i], theirs.items[(size_t)i], xref, why)) {
          if (why) *why = "[" + std::to_string(i) + "] " + *why;
          return false;
        }
      }
      return true;
    }
    case pdfDictionary:
      return sameDict(ours->getDict(), theirs, xref, why);
    // Only the dictionary is compared; a difference in the stream's data goes unreported here.
    case pdfStream: {
      PdfDict* d = ours->getStream()->getDictionary();
      if (!d) return differ(why, "stream without a dictionary");
      return sameDict(d, theirs, xref, why);
    }
    // Commands, errors and end markers land here and differ from whatever the peer has.
    default:
      return differ(why, std::string("our ") + pdfObjectTypeName(ours->type) + " against the peer's value");
  }
}
