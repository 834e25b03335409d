// The text rules of the support services over arbitrary bytes: the XML buffer road and
// UTF-8 declaration, URL and delimiter splitting, the bold-glyph pair and integer reading,
// HTTP targets, cookie texts, Content-Range values, url-encoding and multipart names.
#include "services/files/FileRules.h"
#include "services/http/HttpRules.h"
#include "services/settings/SettingsRules.h"
#include "services/settings/ViewerPreferenceRules.h"
#include "services/xml/XmlRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* chars = reinterpret_cast<const char*>(data);
  kv::xml::chooseBufferRoad(chars, size);
  kv::xml::withUtf8Declaration(std::string_view(chars, size));
  const std::wstring text(data, data + size);
  std::wstring a, b, c;
  kv::files::parseURL(text, a, b, c);
  kv::files::splitString(text, a, b, L" =,");
  kv::files::documentKeyDigest(kv::files::documentKeySource(text, int64_t{0}));
  kv::settings::readDecimalInt(text);
  kv::settings::BoldGlyphEntry entry;
  kv::settings::parseBoldGlyphEntry(text, entry);
  kv::xml::attributeDouble(text);

  kv::http::Target target;
  kv::http::parseRequestURL(text, target);
  kv::http::baseURL(target);
  kv::http::retargetForm(text.c_str(), target);
  kv::http::answerCookieKey(target, text);
  int kept = 0;
  kv::http::mergeCookies(text, text, &kept);
  kv::http::contentRangeStartsAt(text, 0);
  const std::string_view bytes(chars, size);
  kv::http::urlEncodedBody({{bytes, bytes}});
  kv::http::multipartParts("b", {{bytes, bytes}, {"&f", bytes}}, nullptr, nullptr);
  kv::http::fileNamePart(bytes);
  kv::http::defaultMimeType(bytes);
  return 0;
}
