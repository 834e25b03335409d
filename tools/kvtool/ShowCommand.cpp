// kvtool show FILE NUM [GEN] [--data] [--password PW]: one object in PDF-like syntax; --data
// writes a stream's decoded bytes instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"
#include "tools/kvtool/DocumentOpener.h"
#include "tools/kvtool/ObjectWalk.h"

// Returns 2 for unusable arguments, 1 when the document cannot be read and 0 after printing.
// Arguments that are not options are taken in order, wherever the options stand: "a.pdf --data 12
// 3" gives path a.pdf, num 12 and gen 3.
int runShow(int argc, char** argv) {
  const char* path = nullptr;
  int num = -1, gen = 0, numbers = 0;
  bool data = false;
  const char* password = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (strcmp(argv[i], "--data") == 0)
      data = true;
    else if (strcmp(argv[i], "--password") == 0 && i + 1 < argc)
      password = argv[++i];
    else if (!path)
      path = argv[i];
    else if (numbers++ == 0)
      num = atoi(argv[i]);
    else
      gen = atoi(argv[i]);
  }
  // num starts at -1, so this one test catches both a missing number and a negative one.
  if (!path || num < 0) {
    fprintf(stderr, "usage: kvtool show FILE NUM [GEN] [--data] [--password PW]\n");
    return 2;
  }
  std::unique_ptr<PdfDocument> doc = openObjects(path, password);
  if (doc->getErrorCode() == pdfErrOpenFile) {
    fprintf(stderr, "kvtool show: cannot open '%s'\n", path);
    return 1;
  }
  DecryptionSetUp security = doc->getDecryption();
  // Must come before the fetch: only a document without encryption, or one whose key is set up,
  // goes on.
  if (security != decryptionNotNeeded && security != decryptionReady) {
    fprintf(stderr, "kvtool show: '%s' not opened: %s\n", path, decryptionSetUpText(security));
    return 1;
  }
  CrossRefTable* xref = doc->getXRef();
  PdfObject obj;
  xref->fetch(num, gen, &obj);
  // For an object that is not a stream, --data has no effect and the syntax is printed.
  if (data && obj.isStream()) {
    readWholeStream(obj.getStream(), 0, [](const char* p, int n) { fwrite(p, 1, (size_t)n, stdout); });
  } else {
    obj.printTo(stdout);
    printf("\n");
  }
  obj.release();
  return 0;
}
