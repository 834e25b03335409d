#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

// Opens a face of a font file named by a UTF-8 path through the engine's own file access,
// so that file names outside the system code page work on every platform. FreeType reads
// the file through a stream that closes it when the face is done (or the open fails).
FT_Error openFreeTypeFace(FT_Library library, const char* path, FT_Long faceIndex, FT_Face* face);
