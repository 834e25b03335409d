#pragma once
// Compares the engine's objects with the values that the peer tool (qpdf) prints as JSON.
#include <string>

#include "tests/support/JsonValue.h"
#include "tests/support/RunCommand.h"

class CrossRefTable;
class PdfObject;

// True when our object has the peer's value; otherwise why says where they differ. The
// table resolves references that the peer drops because they lead nowhere.
bool sameValue(const PdfObject* ours, const JsonValue& theirs, CrossRefTable* xref, std::string* why);
