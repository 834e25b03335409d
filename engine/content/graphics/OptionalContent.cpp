#include "engine/content/graphics/OptionalContent.h"

#include "engine/core/parser/CrossRefTable.h"
#include "engine/content/graphics/OCMembership.h"

OptionalContent::OptionalContent(CrossRefTable* xrefA) : xref(xrefA) {}

OptionalContent::~OptionalContent() {
  for (auto& entry : shared) entry.second->decRef();
}

OCMembership* OptionalContent::getMembership(PdfObject* object) {
  PdfObject value;
  object->fetch(xref, &value);
  bool usable = value.isDict() && (value.isDictOfType("OCG") || value.isDictOfType("OCMD"));
  value.release();
  if (!usable) return nullptr;
  if (object->isRef() && object->getRefNum() > 0) {
    long long key = ((long long)object->getRefNum() << 32) | (unsigned int)object->getRefGen();
    std::lock_guard<std::mutex> guard(listLock);
    auto it = shared.find(key);
    if (it != shared.end()) {
      it->second->incRef();
      return it->second;
    }
    OCMembership* membership = new OCMembership();
    membership->incRef();
    shared[key] = membership;
    return membership;
  }
  return new OCMembership();
}
