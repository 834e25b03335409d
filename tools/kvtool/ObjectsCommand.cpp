// kvtool objects FILE [--password PW] [-v]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/document/PdfDocument.h"
#include "tools/kvtool/DocumentOpener.h"
#include "tools/kvtool/ObjectWalk.h"

namespace {

// Reached by countError through errorCallbackContext. It lives on the stack of runObjects, so the
// callback has to be cleared on every return after it was installed.
struct ErrorCounter {
  int errors = 0;
  bool verbose = false;
};

void countError(void* context, int category, int position, const char* text) {
  ErrorCounter* counter = (ErrorCounter*)context;
  // Syntax warnings are printed in verbose mode but do not add to the error count.
  if (category != errSyntaxWarning) ++counter->errors;
  if (counter->verbose) fprintf(stderr, "%s (%d): %s\n", errorCategoryName(category), position, text);
}

}  // namespace

int runObjects(int argc, char** argv) {
  const char* path = nullptr;
  const char* password = nullptr;
  ErrorCounter counter;
  bool list = false;
  long long budget = 0;
  for (int i = 0; i < argc; ++i) {
    if (strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
      password = argv[++i];
    } else if (strcmp(argv[i], "--object-budget") == 0 && i + 1 < argc) {
      // The option is in megabytes and the budget in bytes: 64 becomes 64 << 20 = 67,108,864.
      budget = atoll(argv[++i]) << 20;
    } else if (strcmp(argv[i], "-v") == 0) {
      counter.verbose = true;
    } else if (strcmp(argv[i], "--list") == 0) {
      list = true;
    } else if (!path) {
      // The first word that matches no option is taken as the file. A second one is refused, and
      // so is a --password at the end with no value once the file is known.
      path = argv[i];
    } else {
      fprintf(stderr, "kvtool objects: unexpected argument '%s'\n", argv[i]);
      return 2;
    }
  }
  if (!path) {
    fprintf(stderr, "usage: kvtool objects FILE [--password PW] [--object-budget MB] [-v] [--list]\n");
    return 2;
  }
  // Installed before the open, so that errors reported while the file is being opened are counted
  // as well.
  errorCallback = countError;
  errorCallbackContext = &counter;

  std::unique_ptr<PdfDocument> doc = openObjects(path, password, budget);
  // openObjects never answers null, so the outcome is read from the document. The checks run from
  // file to decryption to table, so that each cause gets its own message.
  if (doc->getErrorCode() == pdfErrOpenFile) {
    fprintf(stderr, "kvtool objects: cannot open '%s'\n", path);
    errorCallback = nullptr;
    return 1;
  }
  DecryptionSetUp security = doc->getDecryption();
  // Only these two states go on to the walk; any other ends here with its own text.
  if (security != decryptionNotNeeded && security != decryptionReady) {
    fprintf(stderr, "kvtool objects: '%s' not opened: %s\n", path, decryptionSetUpText(security));
    errorCallback = nullptr;
    return 1;
  }
  CrossRefTable* xref = doc->getXRef();
  if (!xref || !xref->ok) {
    fprintf(stderr, "kvtool objects: '%s' is not a readable PDF file (no usable cross-reference table)\n",
            path);
    errorCallback = nullptr;
    return 1;
  }
  bool reconstructed = doc->wasReconstructed();
  ObjectWalkOptions options;
  if (list) {
    // The walk calls this before it decodes the object's stream, so the list follows object
    // numbers and shows an object even if its stream then reports errors.
    options.onObject = [](int num, int gen, PdfObject* obj) {
      printf("%d %d %s\n", num, gen, pdfObjectTypeName(obj->type));
    };
  }
  ObjectWalkStats stats = walkObjects(xref, options);
  // Printed after the walk, so the error count covers both the open and the decoding of the
  // streams.
  printf("objects %d streams %d errors %d\n", stats.objects, stats.streams, counter.errors);
  if (counter.verbose) {
    fprintf(stderr, "size %d, null entries %d, decoded bytes %lld%s\n", xref->size, stats.nullObjects,
            stats.streamBytes, reconstructed ? ", reconstructed" : "");
  }
  errorCallback = nullptr;
  return 0;
}
