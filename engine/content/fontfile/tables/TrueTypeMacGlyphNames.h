#pragma once

// The standard Macintosh glyph names of the TrueType post table (versions 1.0 to 2.5).
const int trueTypeMacGlyphNameCount = 258;
extern const char* const trueTypeMacGlyphNames[trueTypeMacGlyphNameCount];
