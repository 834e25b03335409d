// FDF files of arbitrary bytes: the reader with its field and annotation lists, then the
// writer over the same bytes. Field trees that loop or nest deeply and annotation arrays of
// any shape must end without a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/MemStream.h"
#include "writer/exchange/FdfDocument.h"
#include "writer/exchange/XQzFDFWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<char> bytes(data, data + size);
  PdfObject none;
  none.makeNull();
  FdfDocument* doc = new FdfDocument(new MemStream(bytes.data(), 0, static_cast<int>(size), &none), nullptr);
  long long sum = 0;
  if (doc->fields) {
    for (const FdfField* field : doc->fields->fields) sum += field->name->length + field->value->length;
  }
  if (doc->annots) {
    for (const FdfAnnot* annot : doc->annots->annots) sum += annot->page + annot->flags;
  }
  // The writer takes the document over and fills its FDF dictionary.
  XQzFDFWriter writer(nullptr);
  if (writer.open(doc) == 0) {
    writer.setFieldValue(L"a.b", L"v");
    writer.setFile(L"f.pdf");
  }
  return sum == -1 ? 1 : 0;
}
