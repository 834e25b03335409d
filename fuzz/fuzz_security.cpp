// Security handlers and decryption on hostile input. An input that starts with "%PDF" is
// opened as a document with the password "user" (no prompt), and every object is fetched and
// decoded; any other input is an encryption dictionary in PDF syntax, then a line "%%", then
// data: the handler is made from the dictionary and checked with the passwords "owner" and
// "user" and with none, and the data is decrypted with each algorithm under the handler's key.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/security/DecryptStream.h"
#include "engine/core/security/DocumentDecryption.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/security/SecurityHandler.h"

namespace {

const long long maxDecodedBytes = 8 << 20;

void readAll(Stream* s, long long* budget) {
  char buf[8192];
  s->reset();
  int n;
  while (*budget > 0 && (n = s->readBlock(buf, (int)sizeof buf)) > 0) *budget -= n;
  s->close();
}

void openDocument(const uint8_t* data, size_t size) {
  std::string bytes((const char*)data, size);
  MemStream* stream = new MemStream(&bytes[0], 0, (int)size, nullptr);
  CrossRefTable* xref = new CrossRefTable(stream, false, nullptr);
  SecurityHandler* handler = nullptr;
  DecryptionSetUp result = xref->ok ? setUpDecryption(xref, "user", &handler) : decryptionUnsupported;
  if (result == decryptionReady || result == decryptionNotNeeded) {
    long long budget = maxDecodedBytes;
    for (int num = 1; num < xref->size; ++num) {
      CrossRefEntry* e = xref->getEntry(num);
      if (e->type == xrefEntryFree) continue;
      PdfObject obj;
      xref->fetch(num, e->type == xrefEntryCompressed ? 0 : e->gen, &obj);
      if (obj.isStream()) readAll(obj.getStream(), &budget);
      obj.release();
    }
  }
  delete handler;
  delete xref;
  delete stream;
}

void checkDictionary(const uint8_t* data, size_t size) {
  std::string text((const char*)data, size);
  size_t split = text.find("\n%%\n");
  std::string dictText = text.substr(0, split);
  std::string payload = split == std::string::npos ? std::string() : text.substr(split + 4);

  MemStream* mem = new MemStream(&dictText[0], 0, (int)dictText.size(), nullptr);
  PdfObject dict;
  {
    PdfParser parser(nullptr, new PdfLexer(nullptr, mem), false);
    parser.getObject(&dict, false);
  }
  SecurityHandler* handler = SecurityHandler::create(nullptr, &dict);
  dict.release();
  if (!handler) return;
  // Each check of the newest revision runs the slow iterated hash: one owner-and-user check
  // and one of the empty password cover every path.
  ByteString owner("owner"), user("user");
  SecurityAuthData* auth = handler->createAuthData(&owner, &user);
  bool opened = handler->checkAuthData(auth);
  handler->releaseAuthData(auth);
  if (!opened) opened = handler->checkAuthData(nullptr);
  long long budget = maxDecodedBytes;
  for (int algorithm = cryptRC4; algorithm <= cryptAES256; ++algorithm) {
    MemStream* source = new MemStream(&payload[0], 0, (int)payload.size(), nullptr);
    int length = opened ? handler->getDocumentKeyLength() : algorithm == cryptAES256 ? 32 : 16;
    DecryptStream stream(source, DecryptKey(handler->getDocumentKey(), length, (CryptAlgorithm)algorithm), 1,
                         0);
    readAll(&stream, &budget);
  }
  delete handler;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  errorCallback = nullptr;
  if (size >= 4 && memcmp(data, "%PDF", 4) == 0) {
    openDocument(data, size);
  } else {
    checkDictionary(data, size);
  }
  return 0;
}
