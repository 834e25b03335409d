/*
 * Works on plain texts: target paths start from the folder of a base path and end with backslashes
 * throughout, while addresses and scripts are sorted by their prefix. The functions keep no state,
 * and an input they can't use gives an empty, false or zero result.
 */
#include "book/interaction/ActionRules.h"

namespace {

std::u16string backslashed(std::u16string text) {
  for (char16_t& c : text)
    if (c == u'/') c = u'\\';
  return text;
}

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c - u'A' + u'a') : c; }

// Only the text is lowered, and only A to Z, so the prefix has to be passed in lower case.
bool startsWithNoCase(const std::u16string& text, const char16_t* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= text.size() || lower(text[i]) != prefix[i]) return false;
  return true;
}

}  // namespace

std::u16string FolderOf(const std::u16string& path) {
  std::u16string p = backslashed(path);
  size_t slash = p.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : p.substr(0, slash + 1);
}

std::u16string RemoteTargetPath(const std::u16string& documentPath, const std::u16string& fileName) {
  return backslashed(FolderOf(documentPath) + fileName);
}

std::u16string LaunchTargetPath(const std::u16string& basePath, const std::u16string& fileName) {
  std::u16string folder = FolderOf(basePath);
  // "D:\docs\" is cut to "D:" and the slash of the file name follows it. An empty folder stays
  // empty.
  if (!fileName.empty() && fileName[0] == u'/') folder = folder.substr(0, 2);
  return backslashed(folder + fileName);
}

bool EndsWithPdf(const std::u16string& name) {
  // The length test comes first, as the subtraction would wrap for a shorter name.
  return name.size() >= 4 && startsWithNoCase(name.substr(name.size() - 4), u".pdf");
}

bool ViewerParameters(const std::u16string& path, int page, std::u16string* out) {
  if (path.find(u'"') != std::u16string::npos) return false;
  if (page < 0) {
    *out = path;
    return true;
  }
  std::string number = std::to_string(page);
  *out = u"\"" + path + u"\" /page:" + std::u16string(number.begin(), number.end());
  return true;
}

UriRoute RouteForUri(const std::u16string& uri) {
  if (uri.empty()) return kUriNothing;
  for (const char16_t* scheme : {u"http:", u"https:", u"mailto:", u"ftp:"})
    if (startsWithNoCase(uri, scheme)) return kUriOpen;
  return kUriAskFirst;
}

int MediaRateOperation(const std::string& script) {
  static const std::string prefix = "Tavro_MediaSetRate(";
  if (script.compare(0, prefix.size(), prefix) != 0) return 0;
  long long rate = 0;
  // Digits after the rate has reached 1000000 are read but not added. No digits at all leave 0,
  // which counts as slower.
  for (size_t i = prefix.size(); i < script.size() && script[i] >= '0' && script[i] <= '9'; ++i)
    if (rate < 1000000) rate = rate * 10 + (script[i] - '0');
  return rate < 100 ? 5 : rate == 100 ? 6 : 7;
}
