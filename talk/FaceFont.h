// Fonts by face name for the text of annotations and drawings: the Windows face of a standard
// PDF font, and a GDI font made only when its face is installed as a TrueType family.
#pragma once

#include <windows.h>

// The Windows face of one of the twelve standard PDF fonts of the Courier, Helvetica and Times
// families, with its bold and italic flags; null (flags untouched) for any other name.
const char* MapStandardFontName(const char* pdfName, int* bold, int* italic);
// TRUE with a new font (the caller deletes it) when the face is installed as a TrueType
// family; its character set, precisions, quality and pitch are the family's. Height 0 is 1.
BOOL CreateFaceFont(HFONT* font, int height, LPCWSTR face, BOOL bold, BOOL italic);
// TRUE when the LOGFONT's face (or, for "@Face", "Face") is an installed TrueType family, the
// LOGFONT then filled from the family; its height and width stay.
BOOL FindInstalledFace(LOGFONTW* logFont);
int CALLBACK FaceNameEnumProc(const LOGFONTW* found, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);
