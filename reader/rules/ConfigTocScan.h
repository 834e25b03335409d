// config.xml's chapter list read straight from its bytes. The system's XML parser builds a whole
// document of objects for a file of ten thousand chapters, which takes longer than the reader may
// spend opening a book; this scan reads the common file (UTF-8, ASCII names, no document type)
// in one pass and checks it as strictly as that parser would, and hands everything else back to
// the parser.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "reader/rules/ReaderFrameRules.h"

namespace kv::reader {

// Collects a "toc_list"'s nodes for FillChapterTable and tells when no later node can change the
// table: after a "toc" without a label (it ends the walk), and once more chapters with a page
// were read than the table of limit entries takes.
class TocNodeCollector {
public:
  TocNodeCollector(std::vector<TocNode>* nodes, size_t limit) : nodes_(nodes), limit_(limit) {}
  // Keeps the node; false when the walk needs no more nodes.
  bool Add(TocNode node);
  bool Done() const { return done_; }

private:
  std::vector<TocNode>* nodes_;
  size_t limit_;
  size_t taken_ = 0;
  bool done_ = false;
};

enum class TocScan {
  kFound,     // the file is well-formed and its first "toc_list" naming the document was read
  kNone,      // the file names no list for the document: its root is no "dorvan", or it is
              // well-formed and no list of the root names the document
  kDeferred,  // the scan does not read this file (another encoding, a document type, names
              // beyond ASCII or with a prefix, a namespace, great depth, or a fault of any
              // kind): the system's parser decides
};

// Reads the children of the first "toc_list" child of the root "dorvan" whose "filename" names
// the document (SameDocumentName) into nodes, as the parser's document would give them:
// elements and processing instructions by name, with the "label" and "page" attribute values as
// the parser gives them (references replaced, white space normalised); text, comments and
// character data are left out, as the chapter table skips them. No more nodes are kept than
// TocNodeCollector takes for a table of limit entries; the rest of the file is still checked.
TocScan ScanConfigToc(std::string_view bytes, std::wstring_view documentName, size_t limit,
                      std::vector<TocNode>* nodes);

}  // namespace kv::reader
