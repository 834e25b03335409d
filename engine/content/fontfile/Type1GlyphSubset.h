#pragma once

#include <cstddef>
#include <string>

// A Type 1 program cut down to some of its glyphs, for FreeType to open in place of the whole
// program. FreeType decrypts and indexes every charstring of a Type 1 face when it opens it
// (and reads every glyph's width), which for an installed standard font of some 850 glyphs
// costs more than drawing a page of text in it; a page's font uses one encoding of 256 codes
// at most.
//
// The copy keeps the clear text, the private dictionary and its Subrs as they are, and of the
// CharStrings entries /.notdef and the glyphs named, each entry's bytes unchanged and in their
// order, so that FreeType reads the same outlines and hints for them. It is written as a PFB
// program (a clear-text segment, the re-encrypted private part, the end mark).
//
// The program is a PFB file (segments) or a text file whose encrypted part is binary.
// `required` names (nullptr entries are skipped) must all be glyphs of the program other than
// /.notdef; `optional` names are kept where the program has them (the accents and letters
// that accented glyphs are built of, say). Answers false, out untouched, when the program is
// laid out otherwise than this reads it, names a glyph twice, or lacks a required name: the
// caller then opens the whole program, which answers every lookup as before.
bool subsetType1Program(const unsigned char* data, size_t length, const char* const* required,
                        int requiredCount, const char* const* optional, int optionalCount, std::string* out);
