/*
 * Decodes packed annotation notices and works out the file names, formats and pixel geometry used
 * around annotations. The functions keep no state. Paths are reduced to a bare name before the
 * extension is looked up, and the rotation from RelativeRotation has the form TextBoxExtent
 * switches on.
 */
#include "layers/rules/AnnotNoticeRules.h"

#include <cmath>
#include <cwctype>

namespace kv::layers {

AnnotNotice DecodeAnnotNotice(int64_t value) {
  // Just the low 32 bits count: 0x2000000C gives kind 0x20 and id 12. The id 0xFFFFFF comes back
  // as -1, the reverse of AnnotChangeValue.
  const uint32_t v = static_cast<uint32_t>(value);
  AnnotNotice notice;
  notice.kind = v >> 24;
  const uint32_t id = v & 0xFFFFFFu;
  notice.id = id == 0xFFFFFFu ? -1 : static_cast<int>(id);
  return notice;
}

int AnnotNoticeAnswer(uint32_t kind, bool isFreeText) {
  if (kind == kNoticePage || kind == kNoticeClosePopup) return 1;
  return kind == kNoticeEditText && isFreeText ? 1 : 0;
}

namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// The name without its folder.
std::wstring NameOf(const std::wstring& path) {
  // The colon also cuts a drive prefix, as in "C:a.fdf".
  const size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

AnnotFileFormat AnnotFileFormatOfExtension(const std::wstring& extensionWithDot) {
  const std::wstring e = Lower(extensionWithDot);
  if (e == L".fdf") return AnnotFileFormat::Fdf;
  if (e == L".xfdf") return AnnotFileFormat::Xfdf;
  if (e == L".xml") return AnnotFileFormat::Xml;
  return AnnotFileFormat::None;
}

AnnotFileFormat AnnotFileFormatOfPath(const std::wstring& path) {
  // Searching the name alone keeps "a.xml\notes" from counting as XML.
  const std::wstring name = NameOf(path);
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return AnnotFileFormat::None;
  return AnnotFileFormatOfExtension(name.substr(dot));
}

std::wstring ProtectedModeExtension(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  // A path whose only dot is its first character has no extension here. The result keeps its dot
  // and its case.
  if (dot == std::wstring::npos || dot == 0) return std::wstring();
  const std::wstring extension = path.substr(dot);
  // A dot inside a folder's name is no extension of the file.
  if (extension.find_first_of(L"\\/") != std::wstring::npos) return std::wstring();
  return extension;
}

std::wstring HighlightFdfName(const std::wstring& documentPath) {
  std::wstring name = NameOf(documentPath);
  const size_t dot = name.rfind(L'.');
  // Just the last extension goes: "a.b.pdf" gives "a.b.fdf", while ".pdf" leaves no name and gives
  // an empty result.
  if (dot != std::wstring::npos) name.erase(dot);
  if (name.empty()) return std::wstring();
  return name + L".fdf";
}

std::wstring RemoteAnnotXmlPath(const std::wstring& annotationFolder, const std::wstring& documentKey) {
  return annotationFolder + L"\\" + documentKey + L".xml";
}

// A caller's xmlItem replaces the last entry whole, so it must bring its own closing "||".
std::wstring AnnotFileFilter(const std::wstring& xmlItem) {
  return std::wstring(L"Form Data File(*.fdf)|*.fdf|XML Form Data File(*.xfdf)|*.xfdf|") +
         (xmlItem.empty() ? std::wstring(L"Tavro Reader Annotation File(*.xml)|*.xml||") : xmlItem);
}

int RelativeRotation(int pageRotation, int annotRotation) {
  // The second addition makes negative differences positive: 0 minus 90 gives 270. The next line
  // rounds down to a quarter turn, so 135 gives 90.
  int r = ((pageRotation - annotRotation) % 360 + 360) % 360;
  return r / 90 * 90;
}

void TextBoxExtent(const double box[4], const double crop[4], int relativeRotation, bool typewriter,
                   double out[4]) {
  // Starts from the box, so any other rotation returns it unchanged. Otherwise one edge is moved
  // to the crop box, and a typewriter box gets a second.
  for (int i = 0; i < 4; ++i) out[i] = box[i];
  switch (relativeRotation) {
    case 0:
      out[1] = crop[1];
      if (typewriter) out[2] = crop[2];
      break;
    case 90:
      out[2] = crop[2];
      if (typewriter) out[3] = crop[3];
      break;
    case 180:
      out[3] = crop[3];
      if (typewriter) out[0] = crop[0];
      break;
    case 270:
      out[0] = crop[0];
      if (typewriter) out[1] = crop[1];
      break;
    default:
      break;
  }
}

int BorderPixels(double width, float dpi) {
  // Written as a negation so that a NaN dpi is caught too.
  if (!(dpi > 0) || !std::isfinite(width)) return width != 0 ? 1 : 0;
  const float perPixel = 72.0f / dpi;
  const float pixels = static_cast<float>(width) / perPixel;
  // A hostile width is cut to something a window can draw.
  int result = pixels > 10000.0f ? 10000 : static_cast<int>(pixels);
  // Keeps thin borders visible: 0.5 points at 96 dpi is 0.67 pixels, which truncates to 0 and is
  // raised to 1.
  if (result <= 0 && width != 0) result = 1;
  return result;
}

PixelRect ResizeKeepingCorner(PixelRect r, int w, int h, int rotation) {
  // The corner that stays is top left, top right, bottom right, then bottom left for 0, 90, 180
  // and 270 degrees. At 90, (10, 10, 50, 30) resized to 60 by 20 becomes (-10, 10, 50, 30).
  switch (((rotation % 360) + 360) % 360 / 90) {
    case 1:
      r.left = r.right - w;
      r.bottom = r.top + h;
      break;
    case 2:
      r.left = r.right - w;
      r.top = r.bottom - h;
      break;
    case 3:
      r.right = r.left + w;
      r.top = r.bottom - h;
      break;
    default:
      r.right = r.left + w;
      r.bottom = r.top + h;
      break;
  }
  return r;
}

std::vector<std::wstring> FallbackFaces(const std::wstring& string3801) {
  return {string3801.empty() ? std::wstring(L"Microsoft Sans Serif") : string3801, L"Tahoma", L"Arial"};
}

}  // namespace kv::layers
