/*
 * Takes a PDF's talk id and talk declaration from its trailer and keeps them under "DOC" and
 * "TALK" in a map. Read does the work as soon as an object is constructed: the first string of the
 * ID array becomes hexadecimal text, a key is derived from that text, and the "Talk" string is
 * deciphered with it. EncipherTalkDeclaration is the opposite direction. Lookup returns strings
 * that the object owns, so they must not be used after its destruction.
 */
#include "talk/rules/CTalkActivation.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/HashIterator.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"

namespace kv::talk {

std::string TalkDocumentIdText(const ByteString* id) {
  // An id of 16 bytes becomes 32 characters. A null or empty id gives empty text, which Read takes
  // as having no id.
  if (!id || id->length <= 0) return std::string();
  // Two digits per byte must fit the encoder's int; no real id comes near that.
  if (id->length > (INT_MAX >> 2)) return std::string();
  char* hex = QzEncHexEncode(reinterpret_cast<const uint8_t*>(id->data), id->length);
  std::string text(hex);
  std::free(hex);
  return text;
}

std::string DecipherTalkDeclaration(const std::string& documentId, const ByteString* talk) {
  if (!talk || talk->length <= 0) return std::string();
  uint8_t key[16];
  // The key comes from the hexadecimal text, not from the raw id bytes, so enciphering and
  // deciphering must be given the same text.
  QzEncDeriveKey(documentId.c_str(), static_cast<int>(documentId.size()), key);
  // The string may hold a NUL; the Base64 text ends there, as the decoder reads text.
  char* plain = QzEncBase64AesDecrypt(key, talk->data);
  std::string text(plain);
  std::free(plain);
  return text;
}

std::string EncipherTalkDeclaration(const std::string& documentId, const std::string& declaration) {
  // The margin keeps the buffer size computed below, at most 16 more than the length, within an
  // int.
  if (declaration.size() > static_cast<size_t>(INT_MAX - 32)) return std::string();
  uint8_t key[16];
  QzEncDeriveKey(documentId.c_str(), static_cast<int>(documentId.size()), key);
  AesContext context;
  QzEncAesInit(&context, QZENC_AES_ECB, QZENC_AES_ENCRYPT, key, QZENC_AES_KEY128, nullptr);
  const int length = static_cast<int>(declaration.size());
  // The size is rounded down to whole 16-byte blocks and one block is added: 20 bytes give 32, and
  // 16 bytes also give 32. There is thus room for padding even when the text already fills its
  // last block.
  std::vector<uint8_t> cipher(static_cast<size_t>(length / 16 * 16 + 16));
  const int written = QzEncAesEncryptBuffer(&context, reinterpret_cast<const uint8_t*>(declaration.data()),
                                            length, cipher.data());
  if (written <= 0) return std::string();
  char* base64 = QzEncBase64Encode(cipher.data(), written);
  std::string text(base64);
  std::free(base64);
  return text;
}

}  // namespace kv::talk

CTalkActivation::CTalkActivation(CrossRefTable* xref) { Read(xref); }

CTalkActivation::CTalkActivation(PdfDocument* doc) { Read(doc ? doc->getXRef() : nullptr); }

CTalkActivation::~CTalkActivation() {
  // The map holds its values as untyped pointers, so they are deleted here as byte strings before
  // the map itself goes.
  if (!map) return;
  HashIterator* iterator = nullptr;
  ByteString* key = nullptr;
  void* value = nullptr;
  map->startIteration(&iterator);
  while (map->getNext(&iterator, &key, &value)) delete static_cast<ByteString*>(value);
  map->endIteration(&iterator);
  delete map;
}

const ByteString* CTalkActivation::Lookup(const char* key) const {
  return map ? static_cast<const ByteString*>(map->lookup(key)) : nullptr;
}

void CTalkActivation::Add(const char* key, ByteString* value) {
  if (!map) map = new StringHashMap(true, 4);
  // Add takes ownership of the value. Removing any earlier entry first leaves one value per key
  // and frees the old one; with no earlier entry the delete gets null and does nothing.
  delete static_cast<ByteString*>(map->remove(key));
  map->add(new ByteString(key), value);
}

void CTalkActivation::Read(CrossRefTable* xref) {
  if (!xref) return;
  std::string documentId;
  PdfObject ids;
  xref->trailer.lookupInDict("ID", &ids);
  // A PDF's ID array holds two strings: the first stays the same through updates, the second may
  // change with each save. Using the first keeps the declaration readable after the file is
  // updated.
  if (ids.isArray() && ids.getArray()->getLength() > 0) {
    PdfObject first;
    ids.getArray()->get(0, &first);
    if (first.isString()) documentId = kv::talk::TalkDocumentIdText(first.getString());
    first.release();
  }
  ids.release();
  // Without an id the declaration cannot be deciphered: neither is given.
  if (documentId.empty()) return;
  // The id is stored before the declaration is looked for, so "DOC" can be present without "TALK".
  Add("DOC", new ByteString(documentId.data(), static_cast<int>(documentId.size())));

  PdfObject talk;
  xref->trailer.lookupInDict("Talk", &talk);
  // A string in the trailer wins; the catalog is asked only when the trailer has none. The object
  // is released before the second lookup fills it again.
  if (!talk.isString()) {
    talk.release();
    PdfObject root;
    xref->trailer.lookupInDict("Root", &root);
    if (root.isDictOfType("Catalog")) root.lookupInDict("Talk", &talk);
    root.release();
  }
  if (talk.isString()) {
    const std::string declaration = kv::talk::DecipherTalkDeclaration(documentId, talk.getString());
    // When deciphering yields nothing, "TALK" stays absent and Lookup gives null for it.
    if (!declaration.empty())
      Add("TALK", new ByteString(declaration.data(), static_cast<int>(declaration.size())));
  }
  talk.release();
}
