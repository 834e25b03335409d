#pragma once

class PdfDict;
class PdfObject;

// An inheritable form-field entry (FT, Ff, V, DV, DA, DR, Q, MaxLen, Opt, ...): the key in the
// field dictionary, else in its Parent chain, else (acroForm given) in the AcroForm dictionary;
// a null object into out when none has it. The chain is followed at most maxFieldDepth levels
// and never through a dictionary met before on it.
void lookupFieldAttr(PdfDict* fieldDict, PdfDict* acroForm, const char* key, PdfObject* out);

static const int maxFieldDepth = 64;
