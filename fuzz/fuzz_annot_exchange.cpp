// The annotation editor's exchange and removal over hostile input. An input that begins like an
// FDF file is imported into a fixture document (two pages with notes, popups and replies) and
// the document exported again; any other input is opened as a document whose annotations are
// collected, flattened and deleted. Either way an incremental save follows that must reopen in
// our parser with the page count.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"
#include "fuzz/FuzzDocumentInput.h"
#include "fuzz/FuzzUpdateSession.h"
#include "platform/os/Lock.h"
#include "writer/exchange/FdfDocument.h"
#include "writer/exchange/XQzFDFWriter.h"

namespace {

const int maxPages = 3;
const int maxAnnotsPerPage = 40;

// Two pages; page 1 holds a note with a popup and a reply, a square and a widget.
std::string fixtureDocument() {
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>",
      "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM (a) /Popup 6 0 R >>",
      "<< /Type /Annot /Subtype /Popup /Rect [40 10 140 60] /Parent 5 0 R >>",
      "<< /Type /Annot /Subtype /Text /Rect [10 40 30 60] /NM (ra) /IRT 5 0 R >>",
      "<< /Type /Annot /Subtype /Square /Rect [100 100 150 150] /NM (sq) /C [1 0 0] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /Rect [20 200 120 230] /DA (/Helv 12 Tf 0 g) >>",
  };
  std::string text = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(text.size());
    text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = text.size();
  text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    text += line;
  }
  text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return text;
}

void importFdf(const uint8_t* data, size_t size) {
  static const std::string fixture = fixtureDocument();
  FuzzDocument input(reinterpret_cast<const uint8_t*>(fixture.data()), fixture.size());
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return;
  const int pages = doc.getNumPages();
  std::vector<char> bytes(data, data + size);
  PdfObject none;
  none.makeNull();
  FdfDocument fdf(new MemStream(bytes.data(), 0, (int)size, &none), nullptr);
  FuzzUpdateSession session(input);
  if (!session.ok()) return;
  OsLock docLock;
  doc.setLock(&docLock);
  {
    CPDFAnnotEditor editor;
    editor.Bind(&doc, &session.updater());
    if (fdf.annots) {
      editor.ImportFdfNotes(fdf.annots);
      // The same records again update what the first pass made.
      editor.ImportFdfNotes(fdf.annots);
    }
    XQzFDFWriter out(nullptr);
    if (out.document && out.document->isOk()) editor.ExportAnnotsToFdf(&out, nullptr);
    editor.Unbind();
  }
  session.saveAndCheck("fuzz_annot_exchange_fdf", 0, pages);
  doc.setLock(nullptr);
}

void removeFromDocument(const uint8_t* data, size_t size) {
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk() || doc.getNumPages() < 1) return;
  const int pages = doc.getNumPages();
  FuzzUpdateSession session(input);
  if (!session.ok()) return;
  OsLock docLock;
  doc.setLock(&docLock);
  const unsigned char pick = size > 0 ? data[size - 1] : 0;
  {
    CPDFAnnotEditor editor;
    editor.Bind(&doc, &session.updater());
    for (int page = 1; page <= pages && page <= maxPages; ++page) {
      int widgets = 0;
      CollectPageAnnots(&doc, page, "ALL", nullptr, &widgets);
      CollectPageAnnots(&doc, page, "Text Square ", "Widget ", nullptr);
      const int count = editor.LockPage(page);
      if (count < 0) continue;
      std::vector<PdfAnnot*> some;
      for (int i = 0; i < editor.GetAnnotCount() && i < maxAnnotsPerPage; ++i)
        some.push_back(editor.GetAnnot(i));
      doc.lock();
      editor.FlattenAnnots(page, some);
      if (pick & 1) {
        editor.DeleteAnnots(page, some);
      } else {
        // One at a time, each with what belongs to it.
        for (int guard = 0; editor.GetAnnotCount() > 0 && guard < maxAnnotsPerPage; ++guard)
          if (editor.DeleteAnnot(pick & 2 ? editor.GetAnnotCount() - 1 : 0) == 0) break;
      }
      doc.unlock();
      editor.UnlockPage();
    }
    editor.Unbind();
  }
  session.saveAndCheck("fuzz_annot_exchange", 0, pages);
  doc.setLock(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  startDocumentInput();
  if (size >= 4 && memcmp(data, "%FDF", 4) == 0)
    importFdf(data, size);
  else
    removeFromDocument(data, size);
  return 0;
}
