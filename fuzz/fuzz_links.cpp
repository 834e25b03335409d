// Links, actions, media and annotations from hostile documents: open the bytes as a document,
// then for each page build its links (and check points against their areas), its annotation
// list with every action by trigger and each action's Next chain, draw the annotations (screen
// with marked ones, and print) into the recording device, and write every sound as a WAVE
// file. Pages and operators per input are bounded so that one input stays quick.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "book/interaction/ActionRules.h"
#include "book/interaction/LinkCoverage.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/PdfLink.h"
#include "engine/document/links/PdfLinkList.h"
#include "engine/document/render/PageRender.h"
#include "fuzz/FuzzDocumentInput.h"

namespace {

const int maxPages = 8;
const int maxPollsPerPage = 2000;

void useAction(PdfDocument* doc, LinkAction* action) {
  if (!action) return;
  std::vector<LinkAction*> chain;
  collectActionChain(doc, action, &chain);
  for (LinkAction* a : chain) delete a;
  if (action->getKind() == actionSound) {
    CachedBlockStream* output = new CachedBlockStream(0, nullptr, nullptr, 0, 0, 0, nullptr);
    if (!((LinkSound*)action)->writeWave(output)) delete output;
  }
  for (int i = 0; i < GetMediaSubtitleCount(action) && i < 64; ++i) LinkAction::GetSubtitle(action, i);
  if (action->getKind() == actionRendition) ((LinkRendition*)action)->getMediaFile();
}

std::u16string bytesToText(const ByteString* bytes) {
  std::u16string text;
  for (int i = 0; bytes && i < bytes->length && i < 4096; ++i)
    text += (char16_t)(unsigned char)bytes->data[i];
  return text;
}

// What the executor would build from the action's texts, without running anything.
void useActionTexts(LinkAction* action) {
  ByteString* file = nullptr;
  if (action->getKind() == actionGoToR) file = ((LinkGoToR*)action)->getFileName();
  if (action->getKind() == actionLaunch) file = ((LinkLaunch*)action)->getFileName();
  if (file) {
    std::u16string out;
    ViewerParameters(RemoteTargetPath(u"C:/books/one.pdf", bytesToText(file)), 3, &out);
    ViewerParameters(LaunchTargetPath(u"D:\\docs\\a.pdf", bytesToText(file)), -1, &out);
    EndsWithPdf(bytesToText(file));
  }
  if (action->getKind() == actionURI) RouteForUri(bytesToText(((LinkURI*)action)->getURI()));
  if (action->getKind() == actionRendition) {
    ByteString* script = ((LinkRendition*)action)->getScript();
    if (script) MediaRateOperation(std::string(script->data, (size_t)script->length));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  for (int p = 1; p <= doc.getNumPages() && p <= maxPages; ++p) {
    PdfPage* page = doc.getCatalog()->getPage(p);
    if (!page) continue;
    PdfLinkList* links = page->getLinks();
    std::vector<LinkRect> rects;
    for (int i = 0; i < links->getCount() && i < 256; ++i) {
      PdfLink* link = links->getLink(i);
      LinkRect rect = {link->getX1(), link->getY1(), link->getX2(), link->getY2()};
      // Each link's box taken as a web address under the links before it.
      AddressCoveredByLink(rect, rects);
      rects.push_back(rect);
      if (link->getAction()) useActionTexts(link->getAction());
      link->isInsideQuads((link->getX1() + link->getX2()) / 2, (link->getY1() + link->getY2()) / 2);
      useAction(&doc, link->getAction());
    }
    delete links;
    PdfAnnotList* annots = page->getAnnotList(true);
    for (int i = 0; annots && i < annots->getCount() && i < 256; ++i) {
      PdfAnnot* annot = annots->getAnnot(i);
      for (const char* trigger : {"", "E", "X", "D", "U", "PO", "PC", "PV"})
        useAction(&doc, annot->getAction(trigger));
    }
    for (bool printing : {false, true}) {
      RecordingOutputDev device;
      device.setTextLimit(4096);
      startPageBudget(maxPollsPerPage);
      RenderCancel cancel(stopWhenPageBudgetSpent, nullptr);
      renderPage(&doc, p, &device, {.printing = printing, .annotMode = 2}, &cancel);
    }
  }
  return 0;
}
