#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The names that FreeType gives one face of a TrueType or OpenType file: its PostScript name
// (FT_Get_Postscript_Name), family and style names. A name FreeType would leave null is
// marked absent.
struct SfntFaceNames {
  bool hasPostScriptName = false;
  std::string postScriptName;
  bool hasFamilyName = false;
  std::string familyName;
  bool hasStyleName = false;
  std::string styleName;
};

// Reads the names of every face of a TrueType or OpenType file or collection straight from
// its table directories and 'name' tables, choosing the records and converting them as
// FreeType does, so that listing the installed fonts needs no face opened (opening a face of
// a large CJK collection costs tens of milliseconds: charsets, cmaps and metrics are read).
// formatTag is the first face's format ("true" 0x00010000, "OTTO", ...). Answers false when
// the file holds anything whose outcome only FreeType can tell (a damaged or unusual table
// directory, a missing required table, a font with variations, a short OS/2 table, a name
// table out of bounds): the caller then opens the faces with FreeType.
bool readSfntFaceNames(const char* path, uint32_t* formatTag, std::vector<SfntFaceNames>* faces);

typedef struct FT_LibraryRec_* FT_Library;

// Whether FreeType's default charmap of face faceIndex maps every character of the sample
// (count code points) to a glyph, for an OpenType face with CFF outlines, without FreeType
// reading the CFF program (its charset alone makes opening such a CJK face cost tens of
// milliseconds): the face's own cmap table goes to FreeType inside a small TrueType font of as
// many glyphs, so that FreeType's validation, charmap choice and lookup give the answer.
// 1 or 0; -1 when this cannot stand for opening the face (another kind of face, a CFF
// program whose glyph count differs from maxp's, no Unicode cmap, anything unusual).
int sfntCoversText(FT_Library library, const char* path, int faceIndex, const unsigned* sample, int count);

// Whether faces a and b of a font collection draw every glyph alike: each table that outlines,
// their hinting and the face's metrics come from is the very same table of the file for both,
// and they differ at most in character maps, names, layout tables and the bytes of 'head' and
// 'OS/2' that no glyph depends on (checksum, dates, code page ranges). Such faces share one
// CFF program, so either can draw the other's glyphs. False when anything cannot be read.
bool sfntFacesShareGlyphs(const char* path, int a, int b);
