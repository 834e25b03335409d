// The reader frame's readers of outside data: another process's page-icon request (any bytes and
// byte count), config.xml's bytes scanned for the chapter list, and the chapter table filled from
// nodes of any names, labels and page texts for any printed-page range. A request never holds
// more than the bytes given, a scan keeps no more chapters than the table takes and nothing when
// it hands the file on, the table never passes its cap or last + 1 entries, and the last chapter
// page stays inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzByteReader.h"
#include "reader/rules/ConfigTocScan.h"
#include "reader/rules/ReaderFrameRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::reader;
  const size_t count = size < 4 ? size : (size_t(data[0]) | (size_t(data[1]) << 8)) % (size + 1);
  if (const auto request = ReadPageIconRequest(data, count)) {
    if (request->label.size() + request->target.size() > count / 2) std::abort();
  }

  std::vector<TocNode> scanned;
  const size_t limit = size % 7;
  const TocScan scan = ScanConfigToc({reinterpret_cast<const char*>(data), size}, L"a.pdf", limit, &scanned);
  size_t chapters = 0;
  for (const TocNode& node : scanned)
    if (node.name == L"toc" && node.label && node.page && !node.page->empty()) ++chapters;
  if (chapters > limit + 1 || (scan != TocScan::kFound && !scanned.empty())) std::abort();

  FuzzByteReader in{data, size};
  const int first = in.below(300) - 20, last = in.below(1200) - 20;
  std::vector<TocNode> nodes;
  while (in.more() && nodes.size() < 2000) {
    TocNode node;
    node.name = in.below(8) ? L"toc" : L"note";
    const int shape = in.byte();
    if (shape & 1) node.label = std::wstring(1 + in.below(3), wchar_t(L'a' + in.below(26)));
    if (shape & 2) node.page = std::to_wstring(in.below(1400) - 100);
    if (shape & 4) node.page = L"x" + std::to_wstring(in.byte());
    nodes.push_back(std::move(node));
  }
  std::vector<std::wstring> table(in.below(50));
  int lastChapter = in.below(2000) - 100;
  FillChapterTable(table, lastChapter, first, last, nodes);
  const size_t expected = last < 0 ? 0 : size_t(last) + 1;
  if (table.size() != (expected < kMaxChapterTable ? expected : kMaxChapterTable)) std::abort();
  if (!table.empty() && lastChapter >= int(table.size())) std::abort();
  return 0;
}
