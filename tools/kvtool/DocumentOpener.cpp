#include "tools/kvtool/DocumentOpener.h"

#include "engine/core/ByteString.h"
#include "engine/core/CrossRefTable.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/core/PdfObject.h"

namespace {

bool catalogReadable(CrossRefTable* xref) {
  if (!xref->ok) return false;
  PdfObject catalog;
  xref->fetch(xref->rootNum, xref->rootGen, &catalog);
  bool good = catalog.isDict();
  catalog.release();
  return good;
}

}  // namespace

CrossRefTable* openCrossRefTable(BaseStream* stream, bool* reconstructed) {
  *reconstructed = false;
  CrossRefTable* xref = new CrossRefTable(stream, false, nullptr);
  if (!xref->ok) reportError(errSyntaxError, -1, "Couldn't read xref table");
  if (catalogReadable(xref) || stream->getStreamKind() == streamKindHttp) return xref;
  reportError(errSyntaxWarning, -1, "PDF file is damaged - attempting to reconstruct xref table...");
  delete xref;
  *reconstructed = true;
  return new CrossRefTable(stream, true, nullptr);
}

BaseStream* openFileStream(const char* path) {
  FILE* file = openFileUtf8(path, "rb");
  if (!file) return nullptr;
  return new FileStream(file, new ByteString(path), 0, false, 0, nullptr);
}
