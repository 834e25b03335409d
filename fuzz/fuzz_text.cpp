// Text extraction fuzzing: open the bytes as a document, collect the words of its first pages
// with the text-extraction device, and build their lines. Pages and operators per input are
// bounded so that one input stays quick.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfDocument.h"
#include "text/CTextService.h"
#include "text/PageText.h"
#include "text/TextOutputDev.h"

namespace {

const int maxPages = 8;
const int maxPollsPerPage = 2000;
int polls = 0;

int stopWhenBudgetSpent(void*) { return ++polls > maxPollsPerPage; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  static EngineSettings* settings = nullptr;
  if (!settings) {
    createRefCountLock();
    settings = new EngineSettings("");
    gEngineSettings = settings;
  }
  errorCallback = nullptr;
  std::vector<char> block(data, data + size);
  block.push_back('\0');
  PdfDocument doc(new MemStream(block.data(), 0, (int)size, nullptr), nullptr);
  if (!doc.isOk()) return 0;
  CTextService service(&doc);
  TextOutputDev device;
  for (int p = 1; p <= service.pageCount && p <= maxPages; ++p) {
    polls = 0;
    doc.displayPage(&device, p, 0, false, true, -1, -1, stopWhenBudgetSpent, nullptr, 72, 72);
    CTextPageCacheEntry entry(device.takeText(), p);
    delete service.BuildLines(p, &entry);
  }
  return 0;
}
