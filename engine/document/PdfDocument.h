#pragma once
#include <vector>

#include "engine/content/device/OutputDev.h"
#include "engine/core/security/DocumentDecryption.h"

class BaseStream;
class ByteString;
class CrossRefTable;
class OsLock;
class OptionalContent;
class PdfCatalog;
class PdfOutline;
class SecurityHandler;
class Stream;

// Why an open failed.
enum PdfErrorCode {
  pdfErrNone = 0,
  pdfErrOpenFile = 1,
  pdfErrBadCatalog = 2,
  pdfErrDamaged = 3,
  // Encryption this engine cannot open, a wrong password or the password prompt cancelled
  // (getDecryption() tells which). The application's messages are keyed by these numbers.
  pdfErrEncrypted = 4
};

// How a document is opened.
struct PdfOpenOptions {
  // Tried as the owner and the user password, and nothing else; null: the empty password,
  // then the installed password prompt.
  const char* password = nullptr;
  // A security handler the caller made and authorised already (the document takes it over);
  // null: the handler is made from the file's encryption dictionary.
  SecurityHandler* securityHandler = nullptr;
  // Where the table's temporary files go (null: the engine's default).
  const ByteString* cacheDir = nullptr;
  // For tools that inspect a file's objects: stop once the objects can be read (no catalog,
  // outline or optional content). The table is rebuilt when the catalog object is not a
  // dictionary, and the last table read stays reachable even when the open fails.
  bool objectsOnly = false;
  // The bytes one parse may build (CrossRefTable::objectBudget); 0: the table's default.
  long long objectBudget = 0;
};

// The engine's open PDF document: the byte source, the cross-reference table, the catalog
// with its page tree, the optional content and the security handler.
//
// Opening reads the header, then the cross-reference table (rebuilt by scanning the file when
// it is damaged or the catalog cannot be read, never over the network), sets up decryption,
// then reads the catalog, the outline and the optional content.
class PdfDocument {
public:
  // The one open: takes over fileName (a UTF-8 path) or an open stream.
  PdfDocument(ByteString* fileName, const PdfOpenOptions& options);
  PdfDocument(BaseStream* stream, const PdfOpenOptions& options);
  // Short forms of the above.
  PdfDocument(ByteString* fileName, const ByteString* cacheDir);
  PdfDocument(ByteString* fileName, SecurityHandler* handler, const ByteString* cacheDir);
  PdfDocument(BaseStream* stream, const ByteString* cacheDir);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  bool isOk() const { return ok; }
  int getErrorCode() const { return errorCode; }
  // A short English text for the error code, for tools and logs.
  const char* getErrorText() const;
  // How setting up decryption ended (decryptionNotNeeded before it was reached).
  DecryptionSetUp getDecryption() const { return decryption; }
  // Whether the cross-reference table was rebuilt by scanning the file.
  bool wasReconstructed() const { return reconstructed; }
  // A damaged file without a PDF header and with nothing readable: most likely another kind of
  // file.
  bool isNotPdf() const { return errorCode == pdfErrDamaged && !headerFound; }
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

  // Writes update into the document's file from byte position (counted from the file's first
  // byte), cuts the file after it and goes on reading the new file: 0 on success, 1 when the
  // document has no file of its own or the write failed (the file then keeps its old bytes).
  int writeBack(int position, Stream* update);
  // Points the document at another file holding the same bytes (a copy saved under a new name)
  // and goes on reading that one: 0 on success, also when the path is empty or names the open
  // file in other letter case; 1 when the new file cannot be opened (nothing changes then).
  // The caller holds the document lock, with no render running.
  int reopenAs(const char* utf8Path);

  // Byte budget of the recorded-operator-list cache for a document of this many pages (0: no
  // limit).
  static int opListCacheLimit(int numPages);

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
  DecryptionSetUp decryption;
  bool reconstructed;
  bool headerFound;
  SecurityHandler* securityHandler;
  ByteString* id1;
  ByteString* id2;
  OsLock* docLock;
  // Streams replaced by reopenAs: objects read before may still read through them (sub-streams
  // of a remote stream call back into it), so they live as long as the document.
  std::vector<BaseStream*> retiredStreams;

  void init();
  void openFile(const PdfOpenOptions& options);
  bool setup(const PdfOpenOptions& options);
  // With the outline (outline/).
  void readOutline();
  void freeOutline();
  // Where "%PDF-" starts among the first 1019 offsets of a 1024-byte buffer; -1 when nowhere.
  static int headerOffset(const char* buffer);
  void checkHeader();
  bool readStructure(bool reconstruct, const PdfOpenOptions& options);
  bool catalogReadable(const PdfOpenOptions& options);
  bool setUpSecurity(const PdfOpenOptions& options);
  void readIds();
  void setUpOpListCache();
};
