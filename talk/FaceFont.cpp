/*
 * Finds an installed TrueType family by its face name and makes a GDI font from it. CreateFaceFont
 * fills a LOGFONTW, FindInstalledFace enumerates the system's families, and FaceNameEnumProc
 * overwrites that structure with the matching family's data. The one structure is thus both the
 * search key and the result.
 */
#include "talk/FaceFont.h"

#include <cwchar>

#include "talk/rules/TalkProtocol.h"

const char* MapStandardFontName(const char* pdfName, int* bold, int* italic) {
  return kv::talk::MapStandardFontName(pdfName, bold, italic);
}

int CALLBACK FaceNameEnumProc(const LOGFONTW* found, const TEXTMETRICW*, DWORD fontType, LPARAM data) {
  LOGFONTW* wanted = reinterpret_cast<LOGFONTW*>(data);
  if (!found || !wanted) return 0;
  // Returning 1 continues the enumeration and 0 ends it, so device fonts and fonts that are not
  // TrueType are passed over.
  if (!(fontType & TRUETYPE_FONTTYPE) || (fontType & DEVICE_FONTTYPE)) return 1;
  if (::lstrcmpW(found->lfFaceName, wanted->lfFaceName) != 0) return 1;
  *wanted = *found;
  // Korean faces draw their own glyphs for every character: no font association.
  if (wanted->lfCharSet == HANGUL_CHARSET) wanted->lfClipPrecision |= CLIP_DFA_DISABLE;
  wanted->lfHeight = 0;
  return 0;
}

BOOL FindInstalledFace(LOGFONTW* logFont) {
  if (!logFont) return FALSE;
  const LONG height = logFont->lfHeight;
  const LONG width = logFont->lfWidth;
  HDC screen = ::GetDC(nullptr);
  logFont->lfFaceName[LF_FACESIZE - 1] = 0;
  // The search marks a match by a height of 0; a caller's 0 would read as found.
  logFont->lfHeight = 1;
  bool found = false;
  if (screen) {
    ::EnumFontFamiliesW(screen, nullptr, FaceNameEnumProc, reinterpret_cast<LPARAM>(logFont));
    found = logFont->lfHeight == 0;
    // The failed first pass left the name unchanged, so it can be tried again without its "@".
    // Moving LF_FACESIZE - 1 characters takes the terminating null along.
    if (!found && logFont->lfFaceName[0] == L'@') {
      std::wmemmove(logFont->lfFaceName, logFont->lfFaceName + 1, LF_FACESIZE - 1);
      ::EnumFontFamiliesW(screen, nullptr, FaceNameEnumProc, reinterpret_cast<LPARAM>(logFont));
      found = logFont->lfHeight == 0;
    }
    ::ReleaseDC(nullptr, screen);
  }
  // A match has replaced the whole structure and the search mark has replaced the height, so the
  // caller's size is put back on both outcomes.
  logFont->lfHeight = height;
  logFont->lfWidth = width;
  return found ? TRUE : FALSE;
}

BOOL CreateFaceFont(HFONT* font, int height, LPCWSTR face, BOOL bold, BOOL italic) {
  if (!font) return FALSE;
  LOGFONTW logFont = {};
  logFont.lfHeight = height ? height : 1;
  logFont.lfWidth = 0;
  if (face) ::lstrcpynW(logFont.lfFaceName, face, LF_FACESIZE);
  if (!FindInstalledFace(&logFont)) return FALSE;
  // These fields are set after the search because a match would overwrite anything set earlier.
  logFont.lfUnderline = 0;
  logFont.lfStrikeOut = 0;
  logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = italic ? 1 : 0;
  HFONT created = ::CreateFontIndirectW(&logFont);
  if (!created) return FALSE;
  *font = created;
  return TRUE;
}
