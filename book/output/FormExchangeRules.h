// The plain rules of the book's form-data exchange: which road a form-data source or target
// takes, the content type of a post, where a save is written before it replaces its target,
// and how an exported FDF file names the document it belongs to. Texts are UTF-16.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::book {

// How a form-data source is read: XML text (it starts with "<"), a file or an address the
// parser fetches itself (it starts with "http" in lower case, or it names a readable file),
// or not at all.
enum class FormXmlSource { kNone, kText, kFileOrAddress };
FormXmlSource ClassifyFormXmlSource(std::u16string_view source, bool readableFile);

// Whether a form-data target is posted rather than saved: it starts with "http" in any case.
// (The source test above is stricter: "HTTP..." there is a file name.)
bool IsPostTarget(std::u16string_view target);

// "text/xml;charset=" and the encoding name.
std::string FormXmlContentType(std::string_view encoding);

// The folder in which a save writes its temporary file before moving it over the target:
// the target's folder with its last separator, or "." for a bare file name, so that the move
// stays on one volume.
std::u16string SaveFolderOf(std::u16string_view target);

// The "F" entry of an exported FDF file: the whole source (address) of a downloaded or
// streamed document when there is one, else the bare file name of the document's path
// ("\" and "/" both separate folders).
std::u16string FdfFileEntry(std::u16string_view sourcePath, std::u16string_view filePath);

// The two identifiers of an exported FDF file, in hexadecimal, from the leading string
// elements of the document's trailer ID array: the first, and the second or the first again.
// Without a first string there are none. A string longer than kMaxFdfIdBytes counts as no
// string: identifiers are digests of a few bytes, and a document's hostile one must not grow the
// FDF file without bound.
constexpr size_t kMaxFdfIdBytes = 1024;
struct FdfIds {
  bool present = false;
  std::string first;
  std::string second;
};
FdfIds FdfIdsOf(const std::vector<std::string>& idStrings);

}  // namespace kv::book
