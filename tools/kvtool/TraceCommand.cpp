// kvtool trace FILE [--page N] [--abort-after K] [--dpi D] [--replay [--record-dpi R]]
// [--annots MODE] [--print]: every output-device call of a page. With --replay each page is
// first recorded into operator lists (drawn at R dpi, 72 by default, and not printed) and then
// drawn again at D dpi by replaying them, so that the trace can be compared with the direct
// one at the same D. MODE is the page's annotation mode: -1 (the default) none, 0 link-like
// annotations with the contents, 1 all, 2 also those marked for screen only on request;
// --print draws as for printing (the Print flag decides which annotations show).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tools/kvtool/DocumentOpener.h"

static int abortPolls = 0;
static int abortAfter = -1;

static int pollAbort(void*) {
  ++abortPolls;
  return abortAfter >= 0 && abortPolls >= abortAfter;
}

int runTrace(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr,
            "usage: kvtool trace FILE [--page N] [--abort-after POLLS] [--dpi D] [--replay "
            "[--record-dpi R]] [--annots MODE] [--print]\n");
    return 2;
  }
  int first = 1, last = -1;
  double dpi = 72, recordDpi = 72;
  bool replay = false, printing = false;
  int annotMode = -1;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--replay"))
      replay = true;
    else if (!strcmp(argv[i], "--print"))
      printing = true;
    else if (i + 1 >= argc)
      break;
    else if (!strcmp(argv[i], "--page"))
      first = last = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--abort-after"))
      abortAfter = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--dpi"))
      dpi = atof(argv[++i]);
    else if (!strcmp(argv[i], "--record-dpi"))
      recordDpi = atof(argv[++i]);
    else if (!strcmp(argv[i], "--annots")) {
      const char* mode = argv[++i];
      char* end = nullptr;
      long value = strtol(mode, &end, 10);
      // A mistyped mode would trace the page without the annotations asked for.
      if (end == mode || *end || value < -1 || value > 2) {
        fprintf(stderr, "kvtool: --annots takes -1, 0, 1 or 2\n");
        return 2;
      }
      annotMode = (int)value;
    }
  }
  if (!(dpi > 0 && dpi < 10000) || !(recordDpi > 0 && recordDpi < 10000)) {
    fprintf(stderr, "kvtool: a resolution must be between 0 and 10000\n");
    return 2;
  }
  std::unique_ptr<PdfDocument> doc = openDocumentOrSay(argv[0]);
  if (!doc) return 1;
  if (last < 0) last = doc->getNumPages();
  for (int p = first; p <= last && p <= doc->getNumPages(); ++p) {
    if (replay) {
      // Records the page's lists (and those of its forms); nothing of this run is printed.
      RecordingOutputDev recorder;
      recorder.setTextLimit(0);
      renderPage(doc.get(), p, &recorder,
                 {.hDPI = recordDpi,
                  .vDPI = recordDpi,
                  .printing = printing,
                  .annotMode = annotMode,
                  .opListMode = 1},
                 nullptr);
    }
    RecordingOutputDev device;
    abortPolls = 0;
    // Mode 0 replays the recorded lists and never records.
    RenderCancel cancel(pollAbort, nullptr);
    renderPage(doc.get(), p, &device,
               {.hDPI = dpi,
                .vDPI = dpi,
                .printing = printing,
                .annotMode = annotMode,
                .opListMode = replay ? 0 : -1},
               abortAfter >= 0 ? &cancel : nullptr);
    fputs(device.getText().c_str(), stdout);
  }
  return 0;
}
