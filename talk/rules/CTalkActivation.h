// What an open document declares for talk: its document id and its talk declaration. The id is
// the first string of the trailer's /ID in upper-case hexadecimal; the declaration is the
// document's "Talk" string (in the trailer, else in the catalog), Base64 text of AES-128
// ciphertext under a key derived from that id. The steps are plain functions so that a writer
// of books, and the tests, can make a declaration the reader takes.
#pragma once

#include <string>

class ByteString;
class CrossRefTable;
class PdfDocument;
class StringHashMap;

class CTalkActivation {
public:
  // Reads the document's id ("DOC") and declaration ("TALK") into the map. The caller holds
  // the document's lock.
  explicit CTalkActivation(CrossRefTable* xref);
  explicit CTalkActivation(PdfDocument* doc);
  virtual ~CTalkActivation();
  CTalkActivation(const CTalkActivation&) = delete;
  CTalkActivation& operator=(const CTalkActivation&) = delete;

  // The value of "DOC" or "TALK" (narrow text in the ANSI code page); null when the document
  // gave none.
  const ByteString* Lookup(const char* key) const;

  // Narrow key to ByteString* value, both owned; null until the first entry is added.
  StringHashMap* map = nullptr;

private:
  void Read(CrossRefTable* xref);
  void Add(const char* key, ByteString* value);
};

namespace kv::talk {

// "DOC": two upper-case hexadecimal digits per byte of the id string.
std::string TalkDocumentIdText(const ByteString* id);

// "TALK": the declaration deciphered from a "Talk" string with the key QzEncDeriveKey makes of
// the document id text; "" when it does not decipher (nothing decodes, a wrong length or a
// wrong padding).
std::string DecipherTalkDeclaration(const std::string& documentId, const ByteString* talk);

// The "Talk" string a book carries for a declaration: the inverse of DecipherTalkDeclaration.
std::string EncipherTalkDeclaration(const std::string& documentId, const std::string& declaration);

}  // namespace kv::talk
