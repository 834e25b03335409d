#pragma once
// Process-wide values the GDI+ device reads while it draws. The viewer's preference reader and
// the program's start-up fill them once, before any page is drawn; until then they hold the
// defaults below.

// One entry of the small-glyph emboldening table: glyph images at most `threshold` pixels
// high have their coverage raised by `percent` (200 doubles it, capped at opaque).
struct BoldGlyphEntry {
  int threshold;
  int percent;
};

struct BoldGlyphTable {
  BoldGlyphEntry entries[10];
  bool loaded;
};

// GDI+ InterpolationMode of every renderer's Graphics; 7 is high-quality bicubic.
extern int gdiplsInterpolationMode;
extern BoldGlyphTable boldGlyphTable;
// Fill glyph outlines with the alternate rule unless two of their subpaths partly overlap.
extern bool autoGlyphFillMode;
// The operating-system version recorded at start-up (0.0 until then).
extern int osMajorVersion;
extern int osMinorVersion;
// Written by every renderer from the recorded version: 6.1 places 1-bit masks in software.
extern bool isWindows7;

// The table the preference reader builds when small glyphs are to be emboldened and no entry
// is configured: (8, 200), (10, 180), (12, 160), (14, 120), (16, 108) in entries 1 to 5.
void setDefaultBoldGlyphTable(BoldGlyphTable* table);

// Windows build: reads the version with GetVersionExW into osMajorVersion and osMinorVersion,
// as the program's start-up does.
void recordOsVersion();
