// File, folder and URL helpers of the viewer: the program's temporary folder and
// per-document work folders, the per-book configuration folder, the document key,
// emptying a folder tree, skin paths, URL splitting and two GDI+ drawing helpers.
// Folder creation and deletion failures are not reported; the paths are returned anyway.
#pragma once

#include "platform/mfc/base/CString.h"

namespace Gdiplus {
class Graphics;
class Image;
class RectF;
}  // namespace Gdiplus

// The current textbook content folder (set by the application shell) and the name of
// the current book's configuration sub-folder (set when a document opens).
extern CString g_strContentFolder;
extern CString g_strCurrentBookKey;

// The user's temporary path + "\" + the application name, made a folder on first use.
CString GetTempFolder();
// A work folder below the temporary folder, unique per process and thread.
CString MakeTempFileName(LPCWSTR name);
// The document key of a path into out (room for 33 characters); returns 32.
int PercentEncodeURL(LPCWSTR path, LPWSTR out);
// "<Windows drive>\DorvanConfig\<current book key>\", created when missing.
CString GetConfigFolder();
// Deletes everything below the folder (not the folder); false, doing nothing, for paths
// of 4 characters or fewer and for the root of a volume in any spelling.
bool DeleteFolderTree(LPCWSTR folder);
CString MakeSkinPath(LPCWSTR relativePath);
bool ParseURL(LPCWSTR url, CString& scheme, CString& host, CString& path);
void SplitString(LPCWSTR text, CString& head, CString& tail, LPCWSTR delimiters);
bool IsHttpURL(LPCWSTR text);

// High-speed smoothing, low-quality interpolation, half pixel offset.
void SetFastRenderingModes(Gdiplus::Graphics* graphics);
// Draws the image (or its source rectangle) into x, y, width, height turned clockwise by
// a multiple of 90 degrees. Returns the GDI+ status (0 on success).
int DrawRotatedImage(Gdiplus::Graphics* graphics, Gdiplus::Image* image, int degrees,
                     const Gdiplus::RectF* source, float x, float y, float width, float height);
