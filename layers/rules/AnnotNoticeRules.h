// The annotation layer's plain rules for what arrives with code 11 and for its files and its
// in-place text box: the kind and id a value carries and which values the layer answers, the
// names of the highlight file and of a remote document's annotation file, the format an export
// or import takes from a file's extension, and the text box's extent, border and frame corner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::layers {

// --- code 11 ---

// The kinds of an annotation change (the value's high byte).
enum AnnotNoticeKind : uint32_t {
  kNoticePage = 0x00,
  kNoticeOpened = 0x01,
  kNoticeClosePopup = 0x02,
  kNoticeNoteChanged1 = 0x06,
  kNoticeNoteChanged2 = 0x07,
  kNoticeNoteChanged3 = 0x08,
  kNoticeAdded = 0x10,
  kNoticeDeleted = 0x20,
  kNoticeChanged = 0x30,
  kNoticeMadeDefault = 0x40,
  kNoticeSelected = 0x50,
  kNoticeSelectAndShow = 0x60,
  kNoticeEditText = 0x70,
  kNoticeUnselect = 0x80,
  kNoticeAllLoaded = 0xA0,
};
struct AnnotNotice {
  uint32_t kind = 0;
  // -1 for the id 0xFFFFFF (all or none).
  int id = -1;
};
AnnotNotice DecodeAnnotNotice(int64_t value);
// What the layer answers: 1 for a page value, for kind 0x02, and for 0x70 on a free text.
int AnnotNoticeAnswer(uint32_t kind, bool isFreeText);

// --- files ---

enum class AnnotFileFormat { None, Fdf, Xfdf, Xml };
// By the text after the last "." of the path's name, compared without regard to case.
AnnotFileFormat AnnotFileFormatOfPath(const std::wstring& path);
// The protected-mode choice: the text from the last "." (with the dot) when that dot is not the
// name's first character; empty otherwise.
std::wstring ProtectedModeExtension(const std::wstring& path);
AnnotFileFormat AnnotFileFormatOfExtension(const std::wstring& extensionWithDot);
// The highlight file's name: the document file's name without its folder and extension, then
// ".fdf"; empty for a path without a name.
std::wstring HighlightFdfName(const std::wstring& documentPath);
// The annotation file of a document opened from an address: folder + "\" + key + ".xml".
std::wstring RemoteAnnotXmlPath(const std::wstring& annotationFolder, const std::wstring& documentKey);
// The file dialogs' filter; xmlItem is string 3492 (empty: the built-in text).
std::wstring AnnotFileFilter(const std::wstring& xmlItem);

// --- the in-place text box ---

// The page's rotation less the annotation's, in quarter turns as degrees (0, 90, 180, 270).
int RelativeRotation(int pageRotation, int annotRotation);
// The box grown to the crop box (x0, y0 left-bottom, x1, y1 right-top) on the sides towards
// which text grows at relative rotation r: a text box downwards in its own frame, a typewriter
// downwards and to the right.
void TextBoxExtent(const double box[4], const double crop[4], int relativeRotation, bool typewriter,
                   double out[4]);
// A border of width points at dpi in whole pixels; at least 1 when the width is not 0.
int BorderPixels(double width, float dpi);
// The editor's frame resized to w by h keeping the corner its rotation fixes (0 top-left, 90
// top-right, 180 bottom-right, 270 bottom-left).
struct PixelRect {
  int left, top, right, bottom;
};
PixelRect ResizeKeepingCorner(PixelRect r, int w, int h, int rotation);
// The faces tried when the annotation's font cannot be made: string 3801 (or its built-in
// text), then "Tahoma", then "Arial".
std::vector<std::wstring> FallbackFaces(const std::wstring& string3801);

}  // namespace kv::layers
