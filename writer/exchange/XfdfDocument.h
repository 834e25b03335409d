// An XFDF file: the "f" and "ids" header, the annotation records and the form-field records.
// The layout of the root element is written and read here through the element interface; the
// file itself (parsing, creating and saving the DOM) is the system parser's, in the Windows
// build.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "writer/exchange/XfdfAnnot.h"
#include "writer/exchange/XfdfAnnotEditor.h"
#include "writer/exchange/XfdfElement.h"
#include "writer/exchange/XfdfFieldList.h"

namespace kv::xfdf {

using XfdfAnnotList = std::vector<std::unique_ptr<XfdfAnnot>>;

class XfdfDocument {
public:
  XfdfDocument() = default;
  ~XfdfDocument();
  XfdfDocument(const XfdfDocument&) = delete;
  XfdfDocument& operator=(const XfdfDocument&) = delete;

  // The namespace name every XFDF file declares.
  static const wchar_t kNamespace[];

  // A new annotation list of the exportable annotations of pages 1 to pageCount (hidden ones,
  // links and media, link backgrounds and reply notes are left out); answers its size.
  int collectAnnots(XfdfAnnotEditor& editor, int pageCount);

  // Fills a new "xfdf" root: "xmlns", "xml:space", then "f" and "ids" (always, with the
  // document's texts), then "annots" and "fields" as asked.
  void createRoot(XfdfElement& root, bool withAnnots, bool withFields) const;
  // Reads a parsed root: the header texts, the records of "annots" (those of a known type),
  // the field tree of "fields". Answers the number of annotation and field records; nothing
  // is read from a root not named "xfdf".
  int readRoot(const XfdfElement& root);

#ifdef _WIN32
  // The file at path, read without DTDs or external entities; 0 when it cannot be loaded.
  int load(const wchar_t* path);
  // Writes the file beside path and replaces path only when complete: 1 when saved, 0
  // otherwise (an existing file then stays as it was).
  int save(const wchar_t* path, bool withAnnots, bool withFields) const;
#endif

  std::wstring href;
  std::wstring firstId;
  std::wstring secondId;
  std::unique_ptr<XfdfAnnotList> annots;
  std::unique_ptr<XfdfFieldList> fields;
};

}  // namespace kv::xfdf
