// Text services fuzzing: open the bytes as a document, collect the words of its first pages with
// the text-extraction device, build their lines and block layout and select all of it; on the
// first pages, whose content stays within the operator budget, also find, look for addresses,
// hit test and move a caret through the page text service. Pages and operators per input are
// bounded so that one input stays quick.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "fuzz/FuzzDocumentInput.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/PageText.h"
#include "text/TextOutputDev.h"

namespace {

const int maxPages = 8;
const int maxServicePages = 2;
const int maxPollsPerPage = 2000;

std::vector<uint16_t> units(const char* s) {
  std::vector<uint16_t> out;
  for (; *s; ++s) out.push_back((uint16_t)*s);
  out.push_back(0);
  return out;
}

void releaseAll(PtrList* list) {
  for (int i = 0; list && i < list->length; ++i) delete (CTextSelection*)list->items[i];
  delete list;
}

// Find, addresses and the caret through the service, which displays the page itself.
void exerciseService(CTextService* service, int page) {
  static const char* queries[] = {"the", "co operate", "a e i", "www. @ http://"};
  for (int mode = 0; mode < 3; ++mode) {
    for (const char* q : queries) {
      std::vector<uint16_t> text = units(q);
      service->HasMatch(page, text.data(), mode == 1, mode == 2, mode, mode != 1);
      CTextSelection* found = service->FindText(page, text.data(), false, mode == 2, mode, mode == 0);
      CTextSelection* quads = found ? service->RefreshSelection(found) : nullptr;
      delete quads;
      delete found;
    }
  }
  releaseAll(service->FindWebAddresses(page, nullptr));
  delete service->SelectPage(page);
  TextPosition p = {0, 0};
  double caret[4];
  for (double y = 0; y < 800; y += 100) service->HitTestTextPosition(page, &p, caret, 100, y);
  static const int moves[][2] = {{1, 0}, {2, 0}, {0, 1}, {-1, 0}, {-2, 0}, {0, -1}};
  for (int i = 0; i < 24; ++i) {
    if (service->GetCaretRect(page, &p, caret) != 1) break;
    service->MoveTextPosition(page, &p, caret, moves[i % 6][0], moves[i % 6][1]);
    if (p.word < 0 || p.word == kTextPositionMax) p = {0, 0};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  startDocumentInput();
  static EngineSettings* settings = nullptr;
  if (!settings) {
    settings = new EngineSettings("");
    gEngineSettings = settings;
  }
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  CTextService service(&doc);
  TextOutputDev device;
  for (int p = 1; p <= service.pageCount && p <= maxPages; ++p) {
    startPageBudget(maxPollsPerPage);
    RenderCancel cancel(stopWhenPageBudgetSpent, nullptr);
    renderPage(&doc, p, &device, PageRenderParams(), &cancel);
    bool whole = pageBudgetKept();
    CTextPageCacheEntry entry(device.takeText(), p);
    entry.lineStarts = service.BuildLines(p, &entry);
    service.BuildBlocks(&entry);
    PtrList* words = entry.words->words;
    if (words->length > 0) {
      PageWord* last = (PageWord*)words->items[words->length - 1];
      delete service.SelectRange(&entry, true, false, 0, 0, words->length - 1, last->length);
      delete entry.SelectAll();
    }
    if (whole && p <= maxServicePages) exerciseService(&service, p);
  }
  return 0;
}
