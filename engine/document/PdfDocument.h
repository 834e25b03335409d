#pragma once
#include "engine/content/device/OutputDev.h"

class BaseStream;
class ByteString;
class CrossRefTable;
class OsLock;
class OptionalContent;
class PdfCatalog;
class PdfOutline;
class SecurityHandler;

// Why an open failed.
enum PdfErrorCode {
  pdfErrNone = 0,
  pdfErrOpenFile = 1,
  pdfErrBadCatalog = 2,
  pdfErrDamaged = 3,
  pdfErrEncrypted = 4
};

// The engine's open PDF document: the byte source, the cross-reference table, the catalog
// with its page tree, the optional content and the security handler.
class PdfDocument {
public:
  // Takes over fileName.
  PdfDocument(ByteString* fileName, const ByteString* cacheDir);
  PdfDocument(ByteString* fileName, SecurityHandler* handler, const ByteString* cacheDir);
  // Takes over an open stream.
  PdfDocument(BaseStream* stream, const ByteString* cacheDir);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  bool isOk() const { return ok; }
  int getErrorCode() const { return errorCode; }
  CrossRefTable* getXRef() const { return xref; }
  PdfCatalog* getCatalog() const { return catalog; }
  OptionalContent* getOptContent() const { return optContent; }
  PdfOutline* getOutline() const { return outline; }
  // Used while the outline reads its items, so that their loop check sees the outline.
  void setOutline(PdfOutline* outlineA) { outline = outlineA; }
  BaseStream* getBaseStream() const { return stream; }
  SecurityHandler* getSecurityHandler() const { return securityHandler; }
  double getPdfVersion() const { return pdfVersion; }
  ByteString* getFileName() const { return fileName; }
  ByteString* getId1() const { return id1; }
  ByteString* getId2() const { return id2; }
  int getNumPages() const;

  // The owner's document lock, installed once the document is open (not owned); lock and
  // unlock do nothing while none is installed.
  void setLock(OsLock* lockA) { docLock = lockA; }
  void lock();
  void unlock();
  // Loads page n of a document read through a remote stream: 1 when this call loaded it, 0
  // when there was nothing to do, the stream's error made negative when its bytes failed.
  int preloadPage(int n);

  // Byte budget of the recorded-operator-list cache for a document of this many pages (0: no
  // limit).
  static int opListCacheLimit(int numPages);

  // The positional forms of renderPage (render/PageRender.h).
  void displayPage(OutputDev* device, int pageNum, int rotate, bool printing, bool drawContents,
                   int annotMode, int opListMode, GfxAbortCheckFunc abortCallback, void* abortData,
                   double hDPI, double vDPI);
  void displayPageSlice(OutputDev* device, int pageNum, int rotate, bool printing, int sliceX, int sliceY,
                        int sliceW, int sliceH, bool drawContents, int annotMode, int opListMode,
                        GfxAbortCheckFunc abortCallback, void* abortData, double hDPI, double vDPI);

private:
  ByteString* fileName;
  BaseStream* stream;
  double pdfVersion;
  CrossRefTable* xref;
  PdfCatalog* catalog;
  PdfOutline* outline;
  OptionalContent* optContent;
  bool ok;
  int errorCode;
  SecurityHandler* securityHandler;
  ByteString* id1;
  ByteString* id2;
  OsLock* docLock;

  void openFile(const ByteString* cacheDir);
  bool setup(const ByteString* cacheDir);
  // With the outline (outline/).
  void readOutline();
  void freeOutline();
  void checkHeader();
  bool readStructure(bool reconstruct, const ByteString* cacheDir);
  bool checkEncryption();
  void setUpOpListCache();
};
