#pragma once

class Stream;

// The kind of a font program, from its first bytes.
enum FontFileKind {
  fontFileType1PFA = 0,  // Type 1 in text form
  fontFileType1PFB = 1,  // Type 1 in binary segments
  fontFileCff8Bit = 2,   // CFF, name-keyed
  fontFileCffCid = 3,    // CFF, CID-keyed
  fontFileTrueType = 4,
  fontFileTrueTypeCollection = 5,
  fontFileOpenTypeCff8Bit = 6,  // OpenType with a name-keyed CFF table
  fontFileOpenTypeCffCid = 7,   // OpenType with a CID-keyed CFF table (or a collection of such)
  fontFileUnknown = 8,
  fontFileCannotOpen = 9
};

// Identifies a font file on disk (UTF-8 path).
int identifyFontFile(const char* path);
// Identifies the bytes of an embedded font stream; the caller resets the stream before
// and closes it after. Reads no more than identification needs.
int identifyFontStream(Stream* stream);
