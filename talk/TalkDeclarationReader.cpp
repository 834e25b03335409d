/*
 * Builds a CTalkActivation for the document and copies its two texts out to the caller.
 */
#include "talk/TalkDeclarationReader.h"

#include "engine/core/base/ByteString.h"
#include "talk/rules/CTalkActivation.h"

bool TalkDeclarationReader::Read(PdfDocument* doc, CStringA* documentId, CStringA* declaration) {
  if (!doc) return false;
  CTalkActivation activation(doc);
  const ByteString* id = activation.Lookup("DOC");
  const ByteString* text = activation.Lookup("TALK");
  // The activation owns both byte strings and goes away on return, hence the copies. They are
  // handed out even when the result is false.
  if (documentId) *documentId = id ? CStringA(id->data, id->length) : CStringA();
  if (declaration) *declaration = text ? CStringA(text->data, text->length) : CStringA();
  return id && text && id->length > 0 && text->length > 0;
}
