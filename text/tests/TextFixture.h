#pragma once
// Pages of text for the text-service tests: documents written here with standard fonts and a
// composite font whose codes are the Unicode values themselves (horizontal and vertical), opened
// with a page text service.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/DocumentTestSupport.h"
#include "tests/support/FontDictTestSupport.h"

class ArticleList;
class CTextPageCacheEntry;
class CTextService;
class PdfDocument;

namespace texttest {

// Fonts: /F1 Helvetica, /F2 Times-Roman, /F3 Helvetica-Bold (WinAnsi), /F4 Helvetica with every
// glyph 600 units wide, codes 1-3 the ligatures ffi, fl, fi and 4-6 the Hebrew letters alef, bet, gimel; /K1
// and /V1 composite. The image /Im is one grey pixel. Object numbers: extra objects (threads, beads; at most
// six) go from firstExtraObject on, page i (0-based) is pageObject(i) with its content after it.
const int firstExtraObject = 12;
inline int pageObject(int i) { return 20 + 2 * i; }

// "BT /font size Tf x y Td (text) Tj ET" with the text as written in a PDF literal string.
std::string show(const char* font, double size, double x, double y, const std::string& literal);
// The same for the composite fonts /K1 (horizontal) and /V1 (vertical): one two-byte code per
// character, the code being its Unicode value.
std::string showUnicode(const char* font, double size, double x, double y, const std::u32string& text);
std::string utf8(const uint16_t* units, int n);
std::string utf8(const std::u32string& text);

class TextDoc {
public:
  // One content stream per page. pageExtra goes into every page dictionary, catalogExtra into
  // the catalog, extraObjects are numbered from firstExtraObject.
  explicit TextDoc(const std::vector<std::string>& pages, const std::string& pageExtra = "",
                   const std::string& catalogExtra = "", const std::vector<std::string>& extraObjects = {});
  ~TextDoc();
  TextDoc(const TextDoc&) = delete;
  TextDoc& operator=(const TextDoc&) = delete;

  bool ok() const;
  // The page's whole text as copied text reads it (UTF-8, CR LF between lines).
  std::string text(int page = 1);
  // The page's block trees: a leaf as "lines F-L", a container as "(...)", a group's item as
  // "#N:" before it, top-level blocks separated by " | ".
  std::string blocks(int page = 1);
  // Runs fn on the page's cached, laid-out entry with the page-text lock held.
  void withEntry(int page, const std::function<void(CTextPageCacheEntry*)>& fn);

  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
  std::unique_ptr<ArticleList> articles;  // the catalog's threads, when it has some
  std::unique_ptr<CTextService> service;
};

}  // namespace texttest
