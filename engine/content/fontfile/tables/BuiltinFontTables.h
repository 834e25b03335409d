#pragma once
#include <cstdint>

#include "engine/content/fontfile/tables/StandardFontWidthTable.h"

// Built-in knowledge of the 14 standard PDF fonts: their records, the alias names under
// which documents refer to them and the substitutes for fonts that name none of them.

const int standardFontCount = 14;
const int standardFontAliasCount = 65;
const int standardFontSubstituteCount = 12;

struct StandardFontRecord {
  const char* name;
  const char* const* defaultEncoding;  // one of the built-in encodings
  int16_t ascent;                      // glyph units (1/1000 em)
  int16_t descent;
  int16_t bbox[4];                     // left, bottom, right, top
  StandardFontWidthTable* widths;      // built at first use: standardFontWidths
};

struct StandardFontAlias {
  const char* alias;
  const char* standardName;
};

struct StandardFontSubstitute {
  const char* name;
  StandardFontRecord* record;
};

// The static width list of one standard font (generated from the URW base 35 metrics).
struct StandardFontWidthList {
  StandardFontWidthEntry* entries;
  int count;
};

// In the order Courier, Courier-Bold, Courier-BoldOblique, Courier-Oblique, Helvetica,
// Helvetica-Bold, Helvetica-BoldOblique, Helvetica-Oblique, Symbol, Times-Bold,
// Times-BoldItalic, Times-Italic, Times-Roman, ZapfDingbats.
extern StandardFontRecord standardFontRecords[standardFontCount];
extern const StandardFontWidthList standardFontWidthLists[standardFontCount];
// Sorted by alias in byte order, for binary search.
extern const StandardFontAlias standardFontAliases[standardFontAliasCount];
// Row = (fixed pitch ? 0 : serif ? 8 : 4) + (bold ? 2 : 0) + (italic ? 1 : 0).
extern const StandardFontSubstitute standardFontSubstitutes[standardFontSubstituteCount];

// Makes the 14 width tables available; each is built into its record at its first use
// (standardFontWidths), since a document uses few of them and many none. Called by the
// engine settings.
void buildStandardFontWidths();
// Deletes them again (when the settings go); until the next build there are none.
void freeStandardFontWidths();
// The width table of a standard font (building it on first use), or null while the tables
// are not available.
const StandardFontWidthTable* standardFontWidths(StandardFontRecord* record);

// The record of a standard font by its exact name, or null.
StandardFontRecord* findStandardFontRecord(const char* name);
// The standard name for an alias (binary search over the alias table), or null.
const char* findStandardFontAlias(const char* alias);
