// kvtool trace FILE [--page N] [--abort-after K]: every output-device call of a page.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/content/RecordingOutputDev.h"
#include "engine/core/ByteString.h"
#include "engine/core/RefCountLock.h"
#include "engine/document/PdfDocument.h"

static int abortPolls = 0;
static int abortAfter = -1;

static int pollAbort(void*) {
  ++abortPolls;
  return abortAfter >= 0 && abortPolls >= abortAfter;
}

int runTrace(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool trace FILE [--page N] [--abort-after POLLS]\n");
    return 2;
  }
  int first = 1, last = -1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!strcmp(argv[i], "--page")) first = last = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--abort-after")) abortAfter = atoi(argv[++i]);
  }
  createRefCountLock();
  PdfDocument doc(new ByteString(argv[0]), nullptr);
  if (!doc.isOk()) {
    fprintf(stderr, "kvtool: cannot open %s (error %d)\n", argv[0], doc.getErrorCode());
    return 1;
  }
  if (last < 0) last = doc.getNumPages();
  for (int p = first; p <= last && p <= doc.getNumPages(); ++p) {
    RecordingOutputDev device;
    abortPolls = 0;
    doc.displayPage(&device, p, 0, false, true, -1, -1, abortAfter >= 0 ? pollAbort : nullptr,
                    nullptr, 72, 72);
    fputs(device.getText().c_str(), stdout);
  }
  return 0;
}
