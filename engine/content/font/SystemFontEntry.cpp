/*
 * Builds the record of one installed font and the names it can be matched by. An entry is made
 * from names read earlier or from a file whose name table is read here; both ways end in
 * takeNames, which keeps the raw names and adds normalised copies. Normalising also sets the style
 * flags, so names from the file override the style passed in. The entry owns its strings.
 */
#include "engine/content/font/SystemFontEntry.h"

#include <cstring>

#include "engine/content/font/SystemFontList.h"
#include "engine/content/font/SystemFontPlatform.h"
#include "engine/content/fontfile/TrueTypeNameTable.h"
#include "engine/core/base/ByteString.h"

namespace {
// Looks only at the first n bytes, so a caller can strip endings by lowering n. The text must be
// longer than the ending, which keeps a name from being stripped to nothing.
bool textEndsWith(const char* text, int n, const char* ending) {
  int k = (int)strlen(ending);
  return n > k && memcmp(text + n - k, ending, (size_t)k) == 0;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// A name record as narrow text: Unicode records are converted, others taken as they are.
ByteString* nameRecord(const TrueTypeNameTable* table, int nameId) {
  // Platform 3, encoding 1 is the Windows Unicode record; the fallback is the Macintosh Roman one
  // in English.
  ByteString* name = table->getName(3, 1, systemDefaultLanguageId(), nameId);
  if (!name) name = table->getName(1, 0, 0, nameId);
  if (name && name->startsWithUtf16Mark()) {
    ByteString* narrow = utf16NameToNarrow(name);
    delete name;
    return narrow;
  }
  return name;
}
}  // namespace

SystemFontEntry::SystemFontEntry(ByteString* name, bool bold, bool italic, ByteString* path, int kind,
                                 int faceIndex)
    : SystemFontEntry(name, bold, italic, path, kind, faceIndex, nullptr, nullptr) {
  // Relies on the three kinds being consecutive, 2 to 4. The delegated constructor has already run
  // takeNames with nulls, so nothing is overwritten that would need freeing.
  if (kind >= systemFontTrueType && kind <= systemFontOpenType) {
    ByteString *family, *postScript;
    readFaceNames(path, faceIndex, &family, &postScript);
    takeNames(family, postScript);
  }
}

SystemFontEntry::SystemFontEntry(ByteString* name, bool bold, bool italic, ByteString* path, int kind,
                                 int faceIndex, ByteString* family, ByteString* postScript)
    : name(name),
      bold(bold),
      italic(italic),
      path(path),
      kind(kind),
      faceIndex(faceIndex),
      familyName(nullptr),
      postScriptName(nullptr),
      normalizedFamilyName(nullptr),
      normalizedPostScriptName(nullptr) {
  takeNames(family, postScript);
}

SystemFontEntry::~SystemFontEntry() {
  delete name;
  delete path;
  delete familyName;
  delete postScriptName;
  delete normalizedFamilyName;
  delete normalizedPostScriptName;
}

void SystemFontEntry::readFaceNames(const ByteString* path, int faceIndex, ByteString** family,
                                    ByteString** postScript) {
  *family = *postScript = nullptr;
  TrueTypeNameTable* table = readTrueTypeNameTable(path->data, faceIndex);
  if (!table) return;
  *family = nameRecord(table, 1);
  *postScript = nameRecord(table, 6);
  delete table;
}

// Each name present rewrites both flags; with both null the caller's flags stand. "Arial-BoldMT"
// is stored as "Arial" with bold set.
void SystemFontEntry::takeNames(ByteString* family, ByteString* postScript) {
  familyName = family;
  if (familyName) normalizedFamilyName = normalizeFontName(familyName, &bold, &italic);
  // The PostScript name has the last word on the style.
  postScriptName = postScript;
  if (postScriptName) normalizedPostScriptName = normalizeFontName(postScriptName, &bold, &italic);
}

SystemFontEntry* SystemFontEntry::fromRegistryName(const ByteString* valueName, int faceIndex,
                                                   const ByteString* path) {
  const char* text = valueName->data;
  int n = valueName->length;
  bool bold = false;
  bool italic = false;
  // Endings come off from the last inward, so the order of the tests matters: "Arial Bold Italic
  // (TrueType)" shrinks from 28 to 17, 10 and then 5 characters, leaving "Arial".
  if (textEndsWith(text, n, " (TrueType)")) n -= 11;
  if (textEndsWith(text, n, " Italic")) {
    n -= 7;
    italic = true;
  }
  if (textEndsWith(text, n, " Bold")) {
    n -= 5;
    bold = true;
  }
  if (textEndsWith(text, n, " Regular")) n -= 8;
  ByteString* name = new ByteString();
  for (int i = 0; i < n; ++i) {
    // Dropping these separators turns "Times New Roman" into "TimesNewRoman", the form normalised
    // names have.
    if (text[i] != ' ' && text[i] != ',' && text[i] != '-') name->append(text[i]);
  }
  int kind = systemFontTrueType;
  // A path too short for an extension, or with one not listed here, keeps the TrueType kind.
  if (path->length >= 4) {
    const char* ext = path->data + path->length - 4;
    char e[5] = {lowerAscii(ext[0]), lowerAscii(ext[1]), lowerAscii(ext[2]), lowerAscii(ext[3]), 0};
    if (strcmp(e, ".otf") == 0) {
      kind = systemFontOpenType;
    } else if (strcmp(e, ".ttc") == 0) {
      kind = systemFontTrueTypeCollection;
    }
  }
  return new SystemFontEntry(name, bold, italic, new ByteString(path), kind, faceIndex);
}
