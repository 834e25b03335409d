/*
 * Holds the process-wide drawing defaults and builds the default emboldening table, zeroing every
 * entry first so that entry 0 and those after the fifth default stay empty.
 */
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"

int gdiplsInterpolationMode = 7;
BoldGlyphTable boldGlyphTable = {};
bool autoGlyphFillMode = false;
int osMajorVersion = 0;
int osMinorVersion = 0;
bool isWindows7 = false;

void setDefaultBoldGlyphTable(BoldGlyphTable* table) {
  static const BoldGlyphEntry defaults[5] = {{8, 200}, {10, 180}, {12, 160}, {14, 120}, {16, 108}};
  for (BoldGlyphEntry& e : table->entries) e = BoldGlyphEntry{0, 0};
  for (int i = 0; i < 5; ++i) table->entries[1 + i] = defaults[i];
  table->loaded = true;
}
