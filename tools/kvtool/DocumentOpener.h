#pragma once
#include <memory>

#include "engine/core/security/DocumentDecryption.h"

class BaseStream;
class CrossRefTable;
class PdfDocument;
class SecurityHandler;

// Opens the cross-reference table of a document the way the engine document does: read the
// table from the end of the file; when that fails or the catalog cannot be read, rebuild it
// by scanning the file (never for remote documents). Answers the table (possibly not ok);
// reconstructed tells whether the scan was needed.
//
// An encrypted document is authenticated before its catalog is read: with the password when
// one is given, else with the empty password and then the installed password prompt. When
// that fails the table comes back not ok and nothing can be fetched from it; security (when
// given) tells how it ended. handler (when given) receives the security handler, which the
// caller deletes; without it the handler is deleted here.
CrossRefTable* openCrossRefTable(BaseStream* stream, bool* reconstructed, const char* password = nullptr,
                                 DecryptionSetUp* security = nullptr, SecurityHandler** handler = nullptr);

// Opens a file by its UTF-8 path as a base stream; null when it cannot be opened.
BaseStream* openFileStream(const char* path);

// The document at a UTF-8 path, as the commands open it (the engine's count lock made first);
// null, after "kvtool: cannot open ..." on stderr, when it does not open.
std::unique_ptr<PdfDocument> openDocumentOrSay(const char* path);
