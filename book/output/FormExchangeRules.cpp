/*
 * Decides from the text alone how form data is read, posted, saved and identified. The functions
 * keep no state and touch no files: whether a source is readable is passed in by the caller.
 * Source and target share one prefix test and differ only in whether case counts.
 */
#include "book/output/FormExchangeRules.h"

#include <cstdlib>

#include "engine/core/crypto/QzEncLib.h"

namespace kv::book {

namespace {

bool StartsWithHttp(std::u16string_view text, bool anyCase) {
  static const char16_t kHttp[] = u"http";
  if (text.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    char16_t c = text[i];
    // Folds ASCII capitals only, so the result does not depend on the locale.
    if (anyCase && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kHttp[i]) return false;
  }
  return true;
}

std::string Hex(const std::string& bytes) {
  // The encoder returns a malloc'ed string that is freed here; null becomes an empty string.
  char* hex = QzEncHexEncode(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  std::string out = hex ? hex : "";
  free(hex);
  return out;
}

}  // namespace

FormXmlSource ClassifyFormXmlSource(std::u16string_view source, bool readableFile) {
  if (source.empty()) return FormXmlSource::kNone;
  if (source[0] == u'<') return FormXmlSource::kText;
  if (StartsWithHttp(source, false) || readableFile) return FormXmlSource::kFileOrAddress;
  return FormXmlSource::kNone;
}

bool IsPostTarget(std::u16string_view target) { return StartsWithHttp(target, true); }

std::string FormXmlContentType(std::string_view encoding) {
  return "text/xml;charset=" + std::string(encoding);
}

std::u16string SaveFolderOf(std::u16string_view target) {
  const size_t slash = target.find_last_of(u"\\/");
  if (slash == std::u16string_view::npos) return u".";
  // Keeps the separator, so a file name can be appended directly: "a/b.pdf" gives "a/".
  return std::u16string(target.substr(0, slash + 1));
}

std::u16string FdfFileEntry(std::u16string_view sourcePath, std::u16string_view filePath) {
  if (!sourcePath.empty()) return std::u16string(sourcePath);
  const size_t slash = filePath.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? filePath : filePath.substr(slash + 1));
}

FdfIds FdfIdsOf(const std::vector<std::string>& idStrings) {
  FdfIds ids;
  // An oversized first string leaves both identifiers out, even when the second would fit.
  if (idStrings.empty() || idStrings[0].size() > kMaxFdfIdBytes) return ids;
  ids.present = true;
  ids.first = Hex(idStrings[0]);
  const bool second = idStrings.size() > 1 && idStrings[1].size() <= kMaxFdfIdBytes;
  // A missing or oversized second string repeats the first.
  ids.second = second ? Hex(idStrings[1]) : ids.first;
  return ids;
}

}  // namespace kv::book
