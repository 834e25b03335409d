/*
 * Holds the fixed records of the standard fonts, the aliases that lead to them and the substitute
 * rows, with lookups by name. A document's font name goes through findStandardFontAlias to a
 * standard name, then through findStandardFontRecord to its record, which standardFontWidths turns
 * into a width table. The width tables are the only state that changes here: they hang off the
 * records, are created on demand and are guarded by one mutex. None are handed out before
 * buildStandardFontWidths or after freeStandardFontWidths.
 */
#include "engine/content/fontfile/tables/BuiltinFontTables.h"

#include <cstring>
#include <mutex>

#include "engine/content/fontfile/tables/BuiltinEncodings.h"

// The position of a record matters: standardFontWidths uses it to pick the width list, and the
// substitute rows point to records by number. Inserting or moving a row means changing both. The
// array is not const because the last field, null at first, is filled in later.
StandardFontRecord standardFontRecords[standardFontCount] = {
    {"Courier", standardEncoding, 629, -157, {-23, -250, 715, 805}, nullptr},
    {"Courier-Bold", standardEncoding, 629, -157, {-113, -250, 749, 801}, nullptr},
    {"Courier-BoldOblique", standardEncoding, 629, -157, {-57, -250, 869, 801}, nullptr},
    {"Courier-Oblique", standardEncoding, 629, -157, {-27, -250, 849, 805}, nullptr},
    {"Helvetica", standardEncoding, 718, -207, {-166, -225, 1000, 931}, nullptr},
    {"Helvetica-Bold", standardEncoding, 718, -207, {-170, -228, 1003, 962}, nullptr},
    {"Helvetica-BoldOblique", standardEncoding, 718, -207, {-174, -228, 1114, 962}, nullptr},
    {"Helvetica-Oblique", standardEncoding, 718, -207, {-170, -225, 1116, 931}, nullptr},
    {"Symbol", symbolEncoding, 1010, -293, {-180, -293, 1090, 1010}, nullptr},
    {"Times-Bold", standardEncoding, 683, -217, {-168, -218, 1000, 935}, nullptr},
    {"Times-BoldItalic", standardEncoding, 683, -217, {-200, -218, 996, 921}, nullptr},
    {"Times-Italic", standardEncoding, 683, -217, {-169, -217, 1010, 883}, nullptr},
    {"Times-Roman", standardEncoding, 683, -217, {-168, -218, 1000, 898}, nullptr},
    {"ZapfDingbats", zapfDingbatsEncoding, 820, -143, {-1, -143, 981, 820}, nullptr},
};

// The standard names are listed as aliases of themselves, so one lookup handles both kinds of
// name. Symbol has no bold or italic record, so its styled aliases all lead to the plain one. A
// new alias must go in at its sorted place (',' before '-' before letters), or the binary search
// can miss it and others.
const StandardFontAlias standardFontAliases[standardFontAliasCount] = {
    {"Arial", "Helvetica"},
    {"Arial,Bold", "Helvetica-Bold"},
    {"Arial,BoldItalic", "Helvetica-BoldOblique"},
    {"Arial,Italic", "Helvetica-Oblique"},
    {"Arial-Bold", "Helvetica-Bold"},
    {"Arial-BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
    {"Arial-BoldMT", "Helvetica-Bold"},
    {"Arial-Italic", "Helvetica-Oblique"},
    {"Arial-ItalicMT", "Helvetica-Oblique"},
    {"ArialMT", "Helvetica"},
    {"Courier", "Courier"},
    {"Courier,Bold", "Courier-Bold"},
    {"Courier,BoldItalic", "Courier-BoldOblique"},
    {"Courier,Italic", "Courier-Oblique"},
    {"Courier-Bold", "Courier-Bold"},
    {"Courier-BoldOblique", "Courier-BoldOblique"},
    {"Courier-Oblique", "Courier-Oblique"},
    {"CourierNew", "Courier"},
    {"CourierNew,Bold", "Courier-Bold"},
    {"CourierNew,BoldItalic", "Courier-BoldOblique"},
    {"CourierNew,Italic", "Courier-Oblique"},
    {"CourierNew-Bold", "Courier-Bold"},
    {"CourierNew-BoldItalic", "Courier-BoldOblique"},
    {"CourierNew-Italic", "Courier-Oblique"},
    {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
    {"CourierNewPS-BoldMT", "Courier-Bold"},
    {"CourierNewPS-ItalicMT", "Courier-Oblique"},
    {"CourierNewPSMT", "Courier"},
    {"Helvetica", "Helvetica"},
    {"Helvetica,Bold", "Helvetica-Bold"},
    {"Helvetica,BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica,Italic", "Helvetica-Oblique"},
    {"Helvetica-Bold", "Helvetica-Bold"},
    {"Helvetica-BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica-BoldOblique", "Helvetica-BoldOblique"},
    {"Helvetica-Italic", "Helvetica-Oblique"},
    {"Helvetica-Oblique", "Helvetica-Oblique"},
    {"Symbol", "Symbol"},
    {"Symbol,Bold", "Symbol"},
    {"Symbol,BoldItalic", "Symbol"},
    {"Symbol,Italic", "Symbol"},
    {"Times-Bold", "Times-Bold"},
    {"Times-BoldItalic", "Times-BoldItalic"},
    {"Times-Italic", "Times-Italic"},
    {"Times-Roman", "Times-Roman"},
    {"TimesNewRoman", "Times-Roman"},
    {"TimesNewRoman,Bold", "Times-Bold"},
    {"TimesNewRoman,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman,Italic", "Times-Italic"},
    {"TimesNewRoman-Bold", "Times-Bold"},
    {"TimesNewRoman-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman-Italic", "Times-Italic"},
    {"TimesNewRomanPS", "Times-Roman"},
    {"TimesNewRomanPS-Bold", "Times-Bold"},
    {"TimesNewRomanPS-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldMT", "Times-Bold"},
    {"TimesNewRomanPS-Italic", "Times-Italic"},
    {"TimesNewRomanPS-ItalicMT", "Times-Italic"},
    {"TimesNewRomanPSMT", "Times-Roman"},
    {"TimesNewRomanPSMT,Bold", "Times-Bold"},
    {"TimesNewRomanPSMT,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPSMT,Italic", "Times-Italic"},
    {"ZapfDingbats", "ZapfDingbats"},
};

// Each family runs plain, italic, bold, bold italic, unlike the records, so the record numbers are
// not in sequence. A bold serif font that is not italic gives row 8 + 2 = 10, Times-Bold, which is
// record 9.
const StandardFontSubstitute standardFontSubstitutes[standardFontSubstituteCount] = {
    {"Courier", &standardFontRecords[0]},
    {"Courier-Oblique", &standardFontRecords[3]},
    {"Courier-Bold", &standardFontRecords[1]},
    {"Courier-BoldOblique", &standardFontRecords[2]},
    {"Helvetica", &standardFontRecords[4]},
    {"Helvetica-Oblique", &standardFontRecords[7]},
    {"Helvetica-Bold", &standardFontRecords[5]},
    {"Helvetica-BoldOblique", &standardFontRecords[6]},
    {"Times-Roman", &standardFontRecords[12]},
    {"Times-Italic", &standardFontRecords[11]},
    {"Times-Bold", &standardFontRecords[9]},
    {"Times-BoldItalic", &standardFontRecords[10]},
};

namespace {
// Guards the records' tables and whether they are available: fonts are made on several threads.
std::mutex widthTablesLock;
// False until the first build, so earlier requests for widths get null.
bool widthTablesAvailable = false;
}  // namespace

// Only opens the gate; no table is allocated until standardFontWidths asks for it.
void buildStandardFontWidths() {
  std::lock_guard<std::mutex> guard(widthTablesLock);
  widthTablesAvailable = true;
}

// Pointers handed out by standardFontWidths dangle after this, so their users must be finished
// first.
void freeStandardFontWidths() {
  std::lock_guard<std::mutex> guard(widthTablesLock);
  widthTablesAvailable = false;
  for (int i = 0; i < standardFontCount; ++i) {
    delete standardFontRecords[i].widths;
    // Without the reset, a later build would hand out the deleted table instead of creating a new
    // one.
    standardFontRecords[i].widths = nullptr;
  }
}

// The lock covers both the check and the creation, so two threads asking at once get the same
// table. The record keeps ownership; callers must not delete the result.
const StandardFontWidthTable* standardFontWidths(StandardFontRecord* record) {
  if (!record) return nullptr;
  std::lock_guard<std::mutex> guard(widthTablesLock);
  if (!widthTablesAvailable) return nullptr;
  if (!record->widths) {
    // The record must be an element of standardFontRecords, not a copy, since its index selects
    // the width list.
    int i = (int)(record - standardFontRecords);
    if (i < 0 || i >= standardFontCount) return nullptr;
    record->widths = new StandardFontWidthTable(standardFontWidthLists[i].entries, standardFontWidthLists[i].count);
  }
  return record->widths;
}

// Aliases are not resolved here: "ArialMT" gives null, while "Helvetica", its standard name, gives
// record 4.
StandardFontRecord* findStandardFontRecord(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < standardFontCount; ++i) {
    if (strcmp(standardFontRecords[i].name, name) == 0) return &standardFontRecords[i];
  }
  return nullptr;
}

// The comparison is case-sensitive and exact. For "ArialMT" the search probes entries 32, 15, 7,
// 11, 9 and then 10, where it matches.
const char* findStandardFontAlias(const char* alias) {
  if (!alias) return nullptr;
  int lo = 0;
  int hi = standardFontAliasCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = strcmp(standardFontAliases[mid].alias, alias);
    if (c == 0) return standardFontAliases[mid].standardName;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return nullptr;
}
