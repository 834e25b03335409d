#pragma once

class ByteString;

// The kinds of installed font files.
enum SystemFontKind { systemFontTrueType = 2, systemFontTrueTypeCollection = 3, systemFontOpenType = 4 };

// One installed font: the name it is known by (registry or its own name, normalised), its
// style, its file and face, and the family and PostScript names from its 'name' table.
class SystemFontEntry {
public:
  // Takes over name and path; reads the file's name table (kinds 2 to 4), whose names
  // replace the bold and italic flags.
  SystemFontEntry(ByteString* name, bool bold, bool italic, ByteString* path, int kind, int faceIndex);
  // The same with the family and PostScript names read already (readFaceNames; either may be
  // null), which it takes over.
  SystemFontEntry(ByteString* name, bool bold, bool italic, ByteString* path, int kind, int faceIndex,
                  ByteString* family, ByteString* postScript);
  ~SystemFontEntry();
  SystemFontEntry(const SystemFontEntry&) = delete;
  SystemFontEntry& operator=(const SystemFontEntry&) = delete;

  // An entry from a font registry value name such as "Arial Bold Italic (TrueType)";
  // path is copied.
  static SystemFontEntry* fromRegistryName(const ByteString* valueName, int faceIndex,
                                           const ByteString* path);

  ByteString* name;
  bool bold;
  bool italic;
  ByteString* path;
  int kind;
  int faceIndex;
  ByteString* familyName;
  ByteString* postScriptName;
  ByteString* normalizedFamilyName;
  ByteString* normalizedPostScriptName;

  // The family and PostScript names of the face's name table as entries take them; each is
  // null when the table or its record is missing.
  static void readFaceNames(const ByteString* path, int faceIndex, ByteString** family,
                            ByteString** postScript);

private:
  void takeNames(ByteString* family, ByteString* postScript);
};
