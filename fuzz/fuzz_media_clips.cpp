// What a document says about a media clip, as the players read it: the content type and the file
// name classified into a kind and an extension (which must stay a usable file-name tail), a page
// script for the audio and video player, and the floating frame's placement and load settings
// from the record's numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/document/links/MediaPlayParams.h"
#include "media/MediaClipKinds.h"
#include "media/MediaPlayerRules.h"

using namespace kv::media;

namespace {

int Int(const uint8_t* data, size_t size, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | (at + i < size ? data[at + i] : 0);
  return (int)v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Three texts split at NUL bytes: MIME type, file name, script.
  const size_t a = text.find('\0');
  const size_t b = a == std::string::npos ? std::string::npos : text.find('\0', a + 1);
  const std::string mime = text.substr(0, a);
  const std::string name = a == std::string::npos ? std::string() : text.substr(a + 1, b - a - 1);
  const std::string script = b == std::string::npos ? text : text.substr(b + 1);

  MediaPlayParams params(nullptr);
  params.fileName = name;
  GetMediaTypeInfo(&params, mime);
  if (params.mediaType < 0 || params.mediaType > kClipPng || params.fileExtension.empty()) std::abort();
  for (char c : params.fileExtension)
    if ((unsigned char)c < 0x20 || std::strchr("\\/:*?<>|\"", c)) std::abort();
  FamilyOfKind(params.mediaType);

  bool has = false;
  int ms = 0;
  ParseSeekScript(script, &has, &ms);

  MediaRect floating, parent;
  floating.right = Int(data, size, 0) % 100000;
  floating.bottom = Int(data, size, 4) % 100000;
  parent.left = Int(data, size, 8) % 100000;
  parent.right = parent.left + Int(data, size, 12) % 100000;
  PlaceFloatingFrame(floating, Int(data, size, 16) % 1000, Int(data, size, 20) % 1000, parent,
                     Int(data, size, 24));
  double numbers[3] = {0, 0, 0};
  std::memcpy(numbers, data, size < sizeof numbers ? size : sizeof numbers);
  params.repeatCount = numbers[0];
  params.duration = numbers[1];
  params.clipBegin = numbers[2];
  params.volume = Int(data, size, 28);
  MediaLoadSettings(params);
  return 0;
}
