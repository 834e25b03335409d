/*
 * Reads the encryption dictionary of the password-based Standard handler and packs passwords for
 * checking. The constructor runs readDictionary, which validates types and lengths, lets
 * readCryptFilters translate a crypt filter into an equivalent V and R, and then accepts or
 * refuses the pair. A dictionary leaves one of three outcomes in the fields: ok set, an error code
 * set, or V and R both -1 when nothing needs decrypting. Prompted passwords and those from a
 * caller both pass through createAuthData.
 */
#include "engine/core/security/StandardSecurityHandler.h"

#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/EngineStrings.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/security/PasswordPrompt.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"

namespace {

// A copy of the string value of a dictionary entry, or null when it is not a string.
ByteString* stringEntry(PdfDict* dict, const char* key) {
  // The copy belongs to the caller and outlives value, which is released here.
  PdfObject value;
  dict->lookup(key, &value, 0);
  ByteString* copy = value.isString() ? value.getString()->copy() : nullptr;
  value.release();
  return copy;
}

// Answers -1 for an entry that is not a string, which keeps it apart from an empty string with
// length 0.
int stringLength(PdfDict* dict, const char* key) {
  PdfObject value;
  dict->lookup(key, &value, 0);
  int n = value.isString() ? value.getString()->length : -1;
  value.release();
  return n;
}

}  // namespace

StandardSecurityHandler::StandardSecurityHandler(CrossRefTable* xrefIn, PdfObject* encryptDict)
    : SecurityHandler(xrefIn),
      P(0),
      ownerPasswordOk(false),
      keyLength(0),
      V(0),
      R(0),
      cryptAlgorithm(cryptRC4),
      encryptMetadata(true),
      O(nullptr),
      U(nullptr),
      OE(nullptr),
      UE(nullptr),
      fileID(new ByteString()),
      ok(false) {
  memset(fileKey, 0, sizeof(fileKey));
  if (encryptDict && encryptDict->isDict()) readDictionary(encryptDict->getDict());
  // The base constructor has already allocated an empty name, which is replaced here.
  delete displayName;
  displayName = LoadEngineString(engineStringStandardSecurityName);
}

StandardSecurityHandler::~StandardSecurityHandler() {
  delete O;
  delete U;
  delete OE;
  delete UE;
  delete fileID;
}

// Gives the detail to the error report and a general message to the application. The nonzero code
// is what keeps authenticate from prompting.
void StandardSecurityHandler::refuse(const char* report, int category) {
  reportError(category, -1, report);
  setError(-1, LoadEngineString(engineStringBadSecurityInfo));
}

void StandardSecurityHandler::readDictionary(PdfDict* dict) {
  PdfObject v, r, p, length;
  dict->lookup("V", &v, 0);
  dict->lookup("R", &r, 0);
  dict->lookup("P", &p, 0);
  // A length of 0 or more means that the entry is a string; whether it is long enough is decided
  // afterwards, once R is known.
  bool typesFit =
      v.isInt() && r.isInt() && p.isInt() && stringLength(dict, "O") >= 0 && stringLength(dict, "U") >= 0;
  if (typesFit) {
    V = v.getInt();
    R = r.getInt();
    P = p.getInt();
  }
  v.release();
  r.release();
  p.release();
  if (!typesFit) {
    refuse("Weird encryption info", errSyntaxError);
    return;
  }
  // This judges R as the dictionary states it. readCryptFilters may change R later, which is why
  // the branch for V 5 checks the strings again.
  if (!keyMaterialFits(dict)) {
    // No password can open such a document, so the user is not asked for one either.
    refuse("Invalid encryption key length", errSyntaxError);
    return;
  }

  dict->lookup("Length", &length, 0);
  // Length counts bits and keyLength bytes: 128 gives 16. Revision 2, or a missing Length, means 5
  // bytes, which is 40 bits.
  keyLength = (R == 2 || !length.isInt()) ? 5 : length.getInt() / 8;
  length.release();
  cryptAlgorithm = cryptRC4;
  encryptMetadata = true;
  // Must run before the version tests below, since it may replace V, R, keyLength and the
  // algorithm.
  readCryptFilters(dict);

  O = stringEntry(dict, "O");
  U = stringEntry(dict, "U");
  // A version 4 dictionary gets here when its crypt filter was translated to V 2 and R 3; one that
  // was not translated keeps V 4 and ends as unsupported.
  if ((V == 1 || V == 2) && (R == 2 || R == 3)) {
    readFileID();
    // Covers lengths that are out of range: a crypt filter Length of 128, taken over undivided,
    // becomes 16, and so does a Length of 4 bits, which the division turned into 0.
    if (keyLength > 16 || keyLength <= 0) keyLength = 16;
    ok = true;
  } else if (V == 5 && (R == 5 || R == 6)) {
    OE = stringEntry(dict, "OE");
    UE = stringEntry(dict, "UE");
    // A revision 4 dictionary that names AES-256 arrives here without the strings of the
    // newer revisions.
    if (!OE || !UE || OE->length != 32 || UE->length != 32 || O->length < 48 || U->length < 48) {
      refuse("Invalid encryption key length", errSyntaxError);
      return;
    }
    // The key of these revisions is always the 32 bytes unwrapped from OE or UE, whatever
    // Length says.
    keyLength = 32;
    ok = true;
  } else if (!(V == -1 && R == -1)) {
    reportError(errUnimplementedFeature, -1,
                "Unsupported version/revision ({0:d}/{1:d}) of Standard security handler", V, R);
    setError(-1, FormatEngineString(engineStringUnsupportedSecurity, V, R));
  }

  // Neither a refused nor an identity-filter dictionary gets this far with ok set, so subFilter
  // stays null for them.
  if (ok) {
    PdfObject subFilterName;
    dict->lookup("SubFilter", &subFilterName, 0);
    if (subFilterName.isName()) subFilter = new ByteString(subFilterName.getName());
    subFilterName.release();
  }
}

// The lengths of O and U (and OE and UE for the newer revisions). Revisions up to 4 use the
// first 32 bytes of O and of U; revision 3 and 4 compare only the first 16 bytes of U, so a U
// of 16 bytes is enough there.
bool StandardSecurityHandler::keyMaterialFits(PdfDict* dict) {
  int oLength = stringLength(dict, "O"), uLength = stringLength(dict, "U");
  // With R 3 or 4, 32 bytes of O and 16 of U pass; with R 2 the same U is too short.
  if (R <= 4) return oLength >= 32 && uLength >= (R >= 3 ? 16 : 32);
  if (R == 5 || R == 6)
    return oLength >= 48 && uLength >= 48 && stringLength(dict, "OE") == 32 && stringLength(dict, "UE") == 32;
  return true;
}

// Crypt filters: only documents whose streams and strings use the same filter are read.
void StandardSecurityHandler::readCryptFilters(PdfDict* dict) {
  if (!((V == 4 || V == 5) && R >= 4 && R <= 6)) return;
  PdfObject cf, stmF, strF, meta;
  dict->lookup("CF", &cf, 0);
  if (!cf.isDict()) {
    cf.release();
    return;
  }
  dict->lookup("StmF", &stmF, 0);
  dict->lookup("StrF", &strF, 0);
  // If the two names differ, V and R stay as they were, so a version 4 document is then turned
  // down as unsupported.
  if (stmF.isName() && strF.isName() && strcmp(stmF.getName(), strF.getName()) == 0) {
    if (stmF.isName("Identity")) {
      // This pair is the mark that needsNoDecryption looks for; readDictionary raises no error for
      // it.
      V = R = -1;
    } else {
      PdfObject filter;
      cf.getDict()->lookup(stmF.getName(), &filter, 0);
      if (filter.isDict()) {
        PdfObject method, filterLength;
        filter.getDict()->lookup("CFM", &method, 0);
        bool known = true;
        // V2 and AESV2 both become V 2 with R 3 and so share one path in readDictionary;
        // cryptAlgorithm alone tells them apart afterwards.
        if (method.isName("V2")) {
          V = 2;
          R = 3;
        } else if (method.isName("AESV2")) {
          V = 2;
          R = 3;
          cryptAlgorithm = cryptAES128;
        } else if (method.isName("AESV3")) {
          V = 5;
          cryptAlgorithm = cryptAES256;
          // A revision 4 dictionary becomes revision 6 here, while 5 and 6 stay as they are.
          if (R != 5 && R != 6) R = 6;
        } else {
          known = false;
        }
        if (known) {
          filter.getDict()->lookup("Length", &filterLength, 0);
          // Replaces the length taken from the main dictionary, without dividing by 8.
          // readDictionary brings it into range, or sets 32 for AES-256.
          if (filterLength.isInt()) keyLength = filterLength.getInt();
          filterLength.release();
        }
        method.release();
      }
      filter.release();
    }
  }
  dict->lookup("EncryptMetadata", &meta, 0);
  // Without a boolean entry the flag keeps the value true that readDictionary gave it.
  if (meta.isBool()) encryptMetadata = meta.getBool();
  meta.release();
  stmF.release();
  strF.release();
  cf.release();
}

// Takes the first string of the trailer's ID array. When there is none, fileID remains the empty
// string from the constructor, so it is never null.
void StandardSecurityHandler::readFileID() {
  if (!xref || !xref->trailer.isDict()) return;
  PdfObject ids, first;
  xref->trailer.getDict()->lookup("ID", &ids, 0);
  if (ids.isArray() && ids.getArray()->getLength() > 0) {
    ids.getArray()->get(0, &first, 0);
    if (first.isString()) {
      delete fileID;
      fileID = first.getString()->copy();
    }
  }
  first.release();
  ids.release();
}

bool StandardSecurityHandler::needsNoDecryption() { return V == -1 && R == -1; }

SecurityAuthData* StandardSecurityHandler::createAuthData(const ByteString* ownerPassword,
                                                          const ByteString* userPassword) {
  // Both texts are copied, so the caller's strings may go away while the data is in use; a null
  // stays null and means that no password was given for that role.
  SecurityAuthData* data = new SecurityAuthData;
  data->ownerPassword = ownerPassword ? ownerPassword->copy() : nullptr;
  data->userPassword = userPassword ? userPassword->copy() : nullptr;
  return data;
}

SecurityAuthData* StandardSecurityHandler::promptAuthData() {
  char buffer[PasswordPrompt::bufferSize];
  memset(buffer, 0, sizeof(buffer));
  if (!PromptDocumentPassword(buffer, this)) return nullptr;
  ByteString password(buffer);
  // The user does not say which kind of password was typed, so the same text is offered as both.
  return createAuthData(&password, &password);
}

// Counterpart of createAuthData: frees both copies and the structure, and accepts null.
void StandardSecurityHandler::releaseAuthData(SecurityAuthData* data) {
  if (!data) return;
  delete data->ownerPassword;
  delete data->userPassword;
  delete data;
}
