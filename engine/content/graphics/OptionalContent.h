#pragma once
#include <map>
#include <mutex>

#include "engine/core/objects/PdfObject.h"

class CrossRefTable;
class OCMembership;

// The document's optional-content properties. Memberships reached through a reference are
// shared: the list holds one reference to each.
class OptionalContent {
public:
  explicit OptionalContent(CrossRefTable* xref);
  ~OptionalContent();
  OptionalContent(const OptionalContent&) = delete;
  OptionalContent& operator=(const OptionalContent&) = delete;

  // The membership of an optional-content group or membership dictionary (usually a
  // reference), one reference for the caller; null when none can be made from the object.
  OCMembership* getMembership(PdfObject* object);

private:
  CrossRefTable* xref;
  std::mutex listLock;
  std::map<long long, OCMembership*> shared;
};
