/*
 * Turns a simple font's dictionary into 256-entry tables of glyph names, Unicode values and
 * widths, indexed by the one-byte character code. The constructor settles metrics first, then the
 * glyph names, and last the Unicode map and widths, since both of those look characters up by
 * glyph name. Names come from the dictionary, the embedded program or a built-in table, and
 * Differences then overrides single codes. A name slot may point into a static table or at a heap
 * copy, and encodingOwned records which, so replacing a name and destroying the font free only the
 * copies. After construction, getNextChar just reads the tables.
 */
#include "engine/content/font/Gfx8BitFont.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/content/fontfile/FontFileType1.h"
#include "engine/content/fontfile/FontFileType1C.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

namespace {

// Binary search, so standardFontAliases must stay sorted by alias in strcmp order; a row out of
// place could be missed. The match is case-sensitive, and nullptr means no such alias.
const StandardFontAlias* findAliasRow(const char* text) {
  int lo = 0, hi = standardFontAliasCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = strcmp(standardFontAliases[mid].alias, text);
    if (c == 0) return &standardFontAliases[mid];
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return nullptr;
}

bool isHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Reads digits of base 10 or 16 from text; false when none or a non-digit comes first.
bool parseNumber(const char* text, int base, unsigned* value) {
  if (!*text) return false;
  unsigned long long v = 0;
  for (const char* p = text; *p; ++p) {
    int d;
    if (*p >= '0' && *p <= '9') {
      d = *p - '0';
    } else if (base == 16 && isxdigit((unsigned char)*p)) {
      d = (tolower((unsigned char)*p) - 'a') + 10;
    } else {
      return false;
    }
    v = v * base + d;
    // Checking after each digit keeps v below 2^32 before the next multiplication, so the 64-bit
    // accumulator cannot wrap. On failure *value is left untouched.
    if (v > 0xFFFFFFFFULL) return false;
  }
  *value = (unsigned)v;
  return true;
}

// Decimal numbers in glyph names stop at the first non-digit ("g42.alt" is 42).
bool parseDecimalPrefix(const char* text, unsigned* value) {
  if (!isdigit((unsigned char)*text)) return false;
  unsigned long long v = 0;
  for (const char* p = text; isdigit((unsigned char)*p); ++p) {
    v = v * 10 + (*p - '0');
    if (v > 0xFFFFFFFFULL) return false;
  }
  *value = (unsigned)v;
  return true;
}

}  // namespace

Gfx8BitFont::Gfx8BitFont(CrossRefTable* xref, const char* tagIn, PdfRef idIn, ByteString* nameIn, int typeIn,
                         PdfRef embeddedRefIn, PdfDict* fontDict)
    : GfxFont(tagIn, idIn, nameIn, typeIn, embeddedRefIn),
      standardAlias(nullptr),
      encoding{},
      encodingOwned{},
      toUnicode(nullptr),
      hasEncoding(0),
      usesMacRoman(0),
      widths{},
      maxAdvance(0),
      resources(nullptr) {
  if (name) {
    ByteString squeezed;
    for (int i = 0; i < name->length; ++i) {
      if (name->data[i] != ' ') squeezed.append(name->data[i]);
    }
    // Spaces are removed before the lookup, so "Courier New" is searched as "CourierNew".
    standardAlias = findAliasRow(squeezed.data);
  }
  StandardFontRecord* record = standardAlias ? findStandardFontRecord(standardAlias->standardName) : nullptr;
  if (record) {
    // Record metrics are in thousandths of the em, so an ascent of 750 becomes 0.75.
    ascent = record->ascent * 0.001;
    descent = record->descent * 0.001;
    for (int i = 0; i < 4; ++i) fontBBox[i] = record->bbox[i] * 0.001;
  } else {
    ascent = 0.95;
    descent = -0.35;
    for (double& b : fontBBox) b = 0;
  }

  loadDescriptor(xref, fontDict);
  // A negative object number means the font has no embedded program.
  bool embedded = embeddedRef.num >= 0;
  // A standard font without an embedded program takes the record's metrics again, so they win over
  // whatever loading the descriptor left in these fields.
  if (record && !embedded) {
    ascent = record->ascent * 0.001;
    descent = record->descent * 0.001;
    for (int i = 0; i < 4; ++i) fontBBox[i] = record->bbox[i] * 0.001;
  }

  double defaultMatrix[6] = {1, 0, 0, 1, 0, 0};
  memcpy(fontMatrix, defaultMatrix, sizeof fontMatrix);
  PdfObject obj;
  // Elements that are absent or not numbers keep their identity value, and elements past the sixth
  // are ignored.
  if (fontDict->lookup("FontMatrix", &obj)->isArray()) {
    for (int i = 0; i < 6 && i < obj.getArray()->getLength(); ++i) {
      PdfObject item;
      if (obj.getArray()->get(i, &item)->isNum()) fontMatrix[i] = item.getNum();
      item.release();
    }
  }
  obj.release();

  if (type == gfxFontType3) {
    // A Type 3 box is stored as given, without the 0.001 factor used for record boxes.
    if (fontDict->lookup("FontBBox", &obj)->isArray()) {
      for (int i = 0; i < 4 && i < obj.getArray()->getLength(); ++i) {
        PdfObject item;
        if (obj.getArray()->get(i, &item)->isNum()) fontBBox[i] = item.getNum();
        item.release();
      }
    }
    obj.release();
    // The dictionary stays in the member for getCharProc. With a bad entry the constructor carries
    // on, and getCharProc then answers null.
    if (!fontDict->lookup("CharProcs", &charProcs)->isDict()) {
      reportError(errSyntaxError, -1, "Missing or invalid CharProcs dictionary in Type 3 font");
      charProcs.release();
    }
    if (fontDict->lookup("Resources", &obj)->isDict()) {
      resources = new GfxResources(xref, &obj, nullptr);
    }
    obj.release();
  }

  // Base encoding named by the dictionary.
  const char* const* base = nullptr;
  // Set when the names in base belong to the parsed font program, which is deleted before the
  // constructor ends; such names must be copied.
  bool baseOwned = false;
  PdfObject encodingObj, baseName;
  fontDict->lookup("Encoding", &encodingObj);
  // Encoding may be a name or a dictionary with a BaseEncoding inside. Both forms end up in
  // baseName, so one chain of tests serves them; any other value leaves base null for the
  // fallbacks below.
  if (encodingObj.isDict()) {
    encodingObj.getDict()->lookup("BaseEncoding", &baseName);
  } else {
    encodingObj.copyTo(&baseName);
  }
  if (baseName.isName("MacRomanEncoding")) {
    base = macRomanEncoding;
    hasEncoding = 1;
    // getCodeToGIDMap reads this to prefer the Mac Roman subtable of a TrueType program.
    usesMacRoman = 1;
  } else if (baseName.isName("MacExpertEncoding")) {
    base = macExpertEncoding;
    hasEncoding = 1;
  } else if (baseName.isName("WinAnsiEncoding")) {
    base = winAnsiEncoding;
    hasEncoding = 1;
  }
  baseName.release();

  // The embedded program's own encoding and name.
  FontFileType1* type1 = nullptr;
  FontFileType1C* type1C = nullptr;
  unsigned char* program = nullptr;
  bool programEncodingUsed = false;
  if (embedded && (type == gfxFontType1 || type == gfxFontType1C)) {
    int length = 0;
    program = readEmbeddedFile(xref, &length);
    if (program) {
      const char* programName = nullptr;
      const char* const* programEncoding = nullptr;
      if (type == gfxFontType1) {
        type1 = FontFileType1::make(program, length);
        if (type1) {
          programName = type1->getName();
          programEncoding = type1->getEncoding();
        }
      } else {
        type1C = FontFileType1C::make(program, length);
        if (type1C) {
          programName = type1C->getName() ? type1C->getName()->data : nullptr;
          programEncoding = type1C->getEncoding();
        }
      }
      if (programName) {
        delete embeddedName;
        embeddedName = new ByteString(programName);
      }
      // A base encoding named by the dictionary wins; the program's own is used only when there
      // was none.
      if (!base && programEncoding) {
        base = programEncoding;
        baseOwned = true;
        programEncodingUsed = true;
      }
    }
  }

  // Last fallbacks. Only the standard font's encoding sets hasEncoding: for an embedded TrueType
  // font with no usable Encoding the WinAnsi names are a guess, and getCodeToGIDMap must still see
  // 0 there to map by raw code.
  if (!base) {
    if (record && !embedded) {
      base = record->defaultEncoding;
      hasEncoding = 1;
    } else if (type == gfxFontTrueType) {
      base = winAnsiEncoding;
    } else {
      base = standardEncoding;
    }
  }

  for (int code = 0; code < 256; ++code) {
    const char* glyph = base[code];
    if (!glyph) continue;
    if (baseOwned) {
      encoding[code] = strdup(glyph);
      encodingOwned[code] = 1;
    } else {
      // Static table entry: the cast only fits the member's type, and the string must be neither
      // written nor freed.
      encoding[code] = (char*)glyph;
    }
  }
  // The names were copied above, so the parsers can go now; the buffer they were made from is
  // freed after them.
  delete type1;
  delete type1C;
  free(program);

  // Codes that the Type 1C program leaves unnamed take their standard name. These are static
  // strings, so encodingOwned stays 0 for them.
  if (type == gfxFontType1C && programEncodingUsed) {
    for (int code = 0; code < 256; ++code) {
      if (!encoding[code] && standardEncoding[code]) encoding[code] = (char*)standardEncoding[code];
    }
  }

  PdfObject differences;
  // An integer sets the current code, and each name takes that code and moves on by one: [65 /A /B
  // 97 /a] names 65 "A", 66 "B" and 97 "a".
  if (encodingObj.isDict() && encodingObj.getDict()->lookup("Differences", &differences)->isArray()) {
    hasEncoding = 1;
    // Wider than int, so counting on from a huge integer in the file does not overflow.
    long long code = 0;
    PdfArray* array = differences.getArray();
    for (int i = 0; i < array->getLength(); ++i) {
      PdfObject item;
      array->get(i, &item);
      if (item.isInt()) {
        code = item.getInt();
      } else if (item.isName()) {
        // Names outside 0..255 are dropped but still counted: in [255 /x /y], x goes to 255 and y
        // is ignored.
        if (code >= 0 && code < 256) {
          // The slot may hold a copy from the program or from an earlier entry for the same code;
          // the later entry wins and the old copy is freed.
          if (encodingOwned[code]) free(encoding[code]);
          encoding[code] = strdup(item.getName());
          encodingOwned[code] = 1;
        }
        ++code;
      } else {
        reportError(errSyntaxError, -1, "Wrong type in font encoding resource differences ({0:s})",
                    pdfObjectTypeName(item.type));
      }
      item.release();
    }
  }
  differences.release();
  encodingObj.release();

  // Both builders read the finished encoding, and buildWidths also needs the flags and
  // missingWidth from the descriptor, so they come after everything above.
  buildUnicode(fontDict);
  buildWidths(fontDict, record);

  if (type == gfxFontType3 && encoding[0] && strstr(encoding[0], "HFT")) {
    maxAdvance = 1.0;
  } else {
    maxAdvance = 0;
    for (int code = 0; code < 255; ++code) {
      if (widths[code] > maxAdvance) maxAdvance = widths[code];
    }
  }
  ok = 1;
}

// Finds one Unicode value per code, with 0 meaning none yet: first by glyph name, then, if the
// settings allow, by numbers inside the names. The result goes through loadToUnicode together with
// the font dictionary, and a remapping registered for the font's name is applied last.
void Gfx8BitFont::buildUnicode(PdfDict* fontDict) {
  EngineSettings* settings = gEngineSettings;
  unsigned values[256];
  bool missing = false, hexNames = false;
  for (int code = 0; code < 256; ++code) {
    const char* glyph = encoding[code];
    values[code] = glyph && settings ? settings->mapNameToUnicode(glyph) : 0;
    // A variant's name is its base name and a suffix after the first period ("one.prop",
    // "a.sc"): the base name gives its character.
    const char* period = glyph && values[code] == 0 && settings ? strchr(glyph, '.') : nullptr;
    // Requiring something before the period keeps ".notdef" out, and the limit of 64 leaves room
    // in base for the terminator.
    if (period && period > glyph && period - glyph < 64) {
      char base[64];
      memcpy(base, glyph, (size_t)(period - glyph));
      base[period - glyph] = 0;
      values[code] = settings->mapNameToUnicode(base);
    }
    // Type 3 fonts made from bitmap fonts name their glyphs by character number ("a65" for
    // the letter at code 65): such names are no dingbats there.
    if (type == gfxFontType3 && glyph && glyph[0] == 'a' && glyph[1] >= '0' && glyph[1] <= '9') {
      unsigned number = 0;
      size_t n = strlen(glyph);
      // Four characters hold at most three digits. "a65" gives 65 even if the name lookup found
      // something else, while "a300" is over 255 and changes nothing.
      if (n <= 4 && parseNumber(glyph + 1, 10, &number) && number <= 255) values[code] = number;
    }
    if (glyph && values[code] == 0 && strcmp(glyph, ".notdef") != 0) {
      missing = true;
      size_t n = strlen(glyph);
      // An unmapped name such as "g4A" or "4A", with at least one digit from A to F, switches the
      // whole font to hexadecimal. "g41" in the same font then means 0x41, which is 65, and not
      // 41.
      if ((n == 3 && isalpha((unsigned char)glyph[0]) && isxdigit((unsigned char)glyph[1]) &&
           isxdigit((unsigned char)glyph[2]) && (isHexLetter(glyph[1]) || isHexLetter(glyph[2]))) ||
          (n == 2 && isxdigit((unsigned char)glyph[0]) && isxdigit((unsigned char)glyph[1]) &&
           (isHexLetter(glyph[0]) || isHexLetter(glyph[1])))) {
        hexNames = true;
      }
    }
  }
  if (missing && settings && settings->getMapNumericCharNames()) {
    for (int code = 0; code < 256; ++code) {
      const char* glyph = encoding[code];
      if (values[code] != 0 || !glyph || !strcmp(glyph, ".notdef")) continue;
      size_t n = strlen(glyph);
      unsigned candidate = 0;
      bool found = false;
      // The bounds test lets the conditions below probe positions past the end of short names.
      auto dig = [&](size_t i) { return i < n && isdigit((unsigned char)glyph[i]); };
      if (hexNames && n == 3 && isalpha((unsigned char)glyph[0]) && isxdigit((unsigned char)glyph[1]) &&
          isxdigit((unsigned char)glyph[2])) {
        found = parseNumber(glyph + 1, 16, &candidate);
      } else if (hexNames && n == 2 && isxdigit((unsigned char)glyph[0]) &&
                 isxdigit((unsigned char)glyph[1])) {
        found = parseNumber(glyph, 16, &candidate);
      } else if (!hexNames && n >= 2 && n <= 4 && dig(0) && dig(1)) {
        // The decimal forms differ in how many leading characters they skip: "65", "c65" and
        // "ch65" all give 65. The length limits keep longer names from being taken for numbers.
        found = parseDecimalPrefix(glyph, &candidate);
      } else if (n >= 3 && n <= 5 && dig(1) && dig(2)) {
        found = parseDecimalPrefix(glyph + 1, &candidate);
      } else if (n >= 4 && n <= 6 && dig(2) && dig(3)) {
        found = parseDecimalPrefix(glyph + 2, &candidate);
      } else if (n >= 7 && !strncmp(glyph, "uni", 3) && isxdigit((unsigned char)glyph[3]) &&
                 isxdigit((unsigned char)glyph[4]) && isxdigit((unsigned char)glyph[5]) &&
                 isxdigit((unsigned char)glyph[6])) {
        // Only the four digits after "uni" count: "uni0041" gives 0x41, and anything following
        // them is ignored.
        char hex[5] = {glyph[3], glyph[4], glyph[5], glyph[6], 0};
        found = parseNumber(hex, 16, &candidate);
      }
      if (found && candidate <= 0xFFFF) values[code] = candidate;
    }
  } else if (missing && settings && settings->getMapUnknownCharNames()) {
    for (int code = 0; code < 256; ++code) {
      // Here the code itself becomes the character, also for codes that have no glyph name.
      if (values[code] == 0) values[code] = (unsigned)code;
    }
  }
  toUnicode = ToUnicodeMap::make8Bit(values);
  toUnicode = loadToUnicode(fontDict, 8, toUnicode);

  ToUnicodeMap* remap = name && settings ? settings->getUnicodeToUnicode(name) : nullptr;
  if (remap && toUnicode) {
    // The new map starts without characters and receives just those codes whose first Unicode
    // value the remapping knows.
    unsigned zero[256] = {};
    ToUnicodeMap* remapped = ToUnicodeMap::make8Bit(zero);
    for (int code = 0; code < 256; ++code) {
      unsigned first[ToUnicodeEntry::maxValues];
      if (toUnicode->mapToUnicode((unsigned)code, first, ToUnicodeEntry::maxValues) < 1) continue;
      unsigned out[ToUnicodeEntry::maxValues];
      int n = remap->mapToUnicode(first[0], out, ToUnicodeEntry::maxValues);
      if (n > 0) remapped->setMapping((unsigned)code, out, n);
    }
    toUnicode->release();
    toUnicode = remapped;
  }
  if (remap) remap->release();
}

// Fills widths as fractions of the em. Codes start at the descriptor's missing width; the Widths
// array then overrides its own range, or, without an array, a standard font supplies widths by
// glyph name.
void Gfx8BitFont::buildWidths(PdfDict* fontDict, StandardFontRecord* record) {
  for (double& w : widths) w = missingWidth * 0.001;
  PdfObject obj;
  int firstChar = 0, lastChar = 255;
  // A missing or out-of-range bound keeps its default, so both stay usable as indexes into widths.
  if (fontDict->lookup("FirstChar", &obj)->isInt() && obj.getInt() >= 0 && obj.getInt() <= 255) {
    firstChar = obj.getInt();
  }
  obj.release();
  if (fontDict->lookup("LastChar", &obj)->isInt() && obj.getInt() >= 0 && obj.getInt() <= 255) {
    lastChar = obj.getInt();
  }
  obj.release();
  // Type 3 widths are in the font's own glyph space, so its matrix scales them; other types use
  // thousandths, where 500 becomes 0.5.
  double scale = type == gfxFontType3 ? fontMatrix[0] : 0.001;

  PdfObject widthsObj;
  if (fontDict->lookup("Widths", &widthsObj)->isArray()) {
    // Assumes a fixed pitch until some width differs from the first one, replacing what the
    // descriptor said.
    flags |= gfxFontFixedWidth;
    PdfArray* array = widthsObj.getArray();
    // A short array cuts the range: FirstChar 32 with 10 widths ends at 41. An empty array puts
    // lastChar below firstChar and the loop does not run.
    if (array->getLength() < lastChar - firstChar + 1) lastChar = firstChar + array->getLength() - 1;
    for (int code = firstChar; code <= lastChar; ++code) {
      PdfObject item;
      if (array->get(code - firstChar, &item)->isNum()) {
        widths[code] = item.getNum() * scale;
        if (fabs(widths[code] - widths[firstChar]) > 0.00001) flags &= ~gfxFontFixedWidth;
      }
      item.release();
    }
  } else {
    if (!record) {
      // Rows are grouped by four: fixed pitch from 0, sans serif from 4, serif from 8. Bold adds 2
      // and italic 1, so serif bold italic is row 11; the substitute table must keep this order.
      int row = (flags & gfxFontFixedWidth) ? 0 : (flags & gfxFontSerif) ? 8 : 4;
      if (flags & gfxFontBold) row += 2;
      if (flags & gfxFontItalic) row += 1;
      record = standardFontSubstitutes[row].record;
    }
    if (const StandardFontWidthTable* table = standardFontWidths(record)) {
      int w;
      // Code 32 gets the space width even when the encoding leaves it unnamed; a name there
      // overrides it in the loop.
      if (table->getWidth("space", &w)) widths[32] = w * 0.001;
      for (int code = 0; code < 256; ++code) {
        if (encoding[code] && table->getWidth(encoding[code], &w)) widths[code] = w * 0.001;
      }
    }
  }
  widthsObj.release();
}

Gfx8BitFont::~Gfx8BitFont() {
  for (int code = 0; code < 256; ++code) {
    if (encodingOwned[code]) free(encoding[code]);
  }
  if (toUnicode) toUnicode->release();
  charProcs.release();
  if (resources) resources->release();
}

const char* Gfx8BitFont::getStandardAliasName() {
  return standardAlias ? standardAlias->standardName : nullptr;
}

ToUnicodeMap* Gfx8BitFont::getToUnicode() {
  if (toUnicode) toUnicode->addRef();
  return toUnicode;
}

// The code is masked to 0..255. A code without a name, or a font without CharProcs, yields a null
// object, so out is set either way.
PdfObject* Gfx8BitFont::getCharProc(int code, PdfObject* out) const {
  const char* glyph = encoding[code & 0xFF];
  if (glyph && charProcs.isDict()) {
    charProcs.getDict()->lookupRaw(glyph, out);
  } else {
    out->makeNull();
  }
  return out;
}

// Consumes one byte and reports its width and Unicode values. Without bytes it is a width query
// for the code the caller already put in *code, and unicodeCount is not written.
int Gfx8BitFont::getNextChar(const char* bytes, int length, unsigned* code, unsigned* unicode,
                             int unicodeCapacity, int* unicodeCount, double* dx, double* dy, double* originX,
                             double* originY) {
  if (bytes && unicode && length > 0) {
    unsigned c = (unsigned char)bytes[0];
    *code = c;
    int n = toUnicode ? toUnicode->mapToUnicode(c, unicode, unicodeCapacity) : 0;
    // A code with no mapping is reported as itself, so text extraction still gets a character when
    // there is room for one.
    if (n <= 0 && unicodeCapacity > 0) {
      unicode[0] = c;
      n = 1;
    }
    *unicodeCount = n;
  }
  *dx = widths[*code & 0xFF];
  *dy = *originX = *originY = 0;
  return 1;
}
