/*
 * Reads the navigation actions from their dictionaries into strings, destinations and numbers that
 * each action owns. Go-to actions share readDestination, which yields an explicit or a named
 * destination, and file names come from parseFileSpecName. Constructors do not fail: what is
 * missing stays null, 0 or -1, and isOk judges the result. One PdfObject often serves several
 * lookups, so it must be released before each reuse.
 */
#include "engine/document/links/LinkNavigation.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/links/LinkDest.h"

namespace {

// A destination value into dest or namedDest: a name or string names one, an array is one.
void readDestination(PdfObject* destObj, LinkDest** dest, ByteString** namedDest) {
  *dest = nullptr;
  *namedDest = nullptr;
  // Both results were cleared first, since the go-to constructors leave these members unset and
  // their destructors delete them. At most one ends up non-null.
  if (destObj->isName()) {
    *namedDest = new ByteString(destObj->getName());
  } else if (destObj->isString()) {
    *namedDest = destObj->getString()->copy();
  } else if (destObj->isArray()) {
    *dest = new LinkDest(destObj->getArray());
    // A malformed array is dropped at once, so isOk of the actions need only test the pointers.
    if (!(*dest)->isOk()) {
      delete *dest;
      *dest = nullptr;
    }
  } else {
    reportError(errSyntaxWarning, -1, "Illegal annotation destination");
  }
}

// A boolean entry as 0 or 1; fallback when absent or of another type.
int readFlag(PdfDict* dict, const char* key, int fallback) {
  PdfObject obj;
  dict->lookup(key, &obj);
  int value = obj.isBool() ? (obj.getBool() ? 1 : 0) : fallback;
  obj.release();
  return value;
}

}  // namespace

LinkGoTo::LinkGoTo(PdfObject* destObj) { readDestination(destObj, &dest, &namedDest); }

LinkGoTo::~LinkGoTo() {
  delete dest;
  delete namedDest;
}

LinkGoToR::LinkGoToR(PdfDict* action) : fileName(nullptr) {
  PdfObject obj;
  action->lookup("F", &obj);
  fileName = parseFileSpecName(&obj);
  obj.release();
  action->lookup("D", &obj);
  readDestination(&obj, &dest, &namedDest);
  obj.release();
  // Without the entry this gives 0, while a launch action falls back to 1.
  newWindow = readFlag(action, "NewWindow", 0);
}

LinkGoToR::~LinkGoToR() {
  delete fileName;
  delete dest;
  delete namedDest;
}

LinkLaunch::LinkLaunch(PdfDict* action) : fileName(nullptr), params(nullptr) {
  PdfObject file;
  action->lookup("F", &file);
  // The Win dictionary is consulted only when F is absent or null. An F of an unusable type does
  // not fall back to it, and params, which come only from Win, stay null whenever F is present.
  if (!file.isNull() && !file.isNone()) {
    fileName = parseFileSpecName(&file);
  } else {
    PdfObject win;
    action->lookup("Win", &win);
    if (win.isDict()) {
      PdfObject obj;
      win.getDict()->lookup("F", &obj);
      fileName = parseFileSpecName(&obj);
      obj.release();
      win.getDict()->lookup("P", &obj);
      if (obj.isString()) params = obj.getString()->copy();
      obj.release();
    } else {
      reportError(errSyntaxWarning, -1, "Bad launch-type link action");
    }
    win.release();
  }
  file.release();
  newWindow = readFlag(action, "NewWindow", 1);
}

LinkLaunch::~LinkLaunch() {
  delete fileName;
  delete params;
}

LinkURI::LinkURI(PdfDict* action) : fromPageText(0), uri(nullptr) {
  PdfObject obj;
  action->lookup("URI", &obj);
  if (obj.isString())
    uri = obj.getString()->copy();
  else
    reportError(errSyntaxWarning, -1, "Illegal URI-type link");
  obj.release();
}

// Keeps the pointer without copying; the destructor deletes it, so the caller must not.
LinkURI::LinkURI(ByteString* uriA, int fromPageTextA) : fromPageText(fromPageTextA), uri(uriA) {}

LinkURI::~LinkURI() { delete uri; }

LinkNamed::LinkNamed(PdfDict* action) : name(nullptr) {
  PdfObject obj;
  action->lookup("N", &obj);
  if (obj.isName()) name = new ByteString(obj.getName());
  obj.release();
}

LinkNamed::LinkNamed(ByteString* nameA) : name(nameA) {}

LinkNamed::~LinkNamed() { delete name; }

// Object numbers start at 0 for none, but indexes start at -1 because 0 is a valid index: D 0
// gives threadIndex 0 and an action that is ok.
LinkArticle::LinkArticle(PdfDict* action)
    : fileName(nullptr),
      threadTitle(nullptr),
      threadNum(0),
      threadGen(0),
      threadIndex(-1),
      beadNum(0),
      beadGen(0),
      beadIndex(-1) {
  PdfObject obj, raw;
  action->lookup("F", &obj);
  if (obj.isString() || obj.isDict()) fileName = parseFileSpecName(&obj);
  obj.release();
  // D takes three forms: a thread dictionary, an index or a title. The resolved value shows which
  // it is; for a dictionary the raw entry is then read for its object number.
  action->lookup("D", &obj);
  if (obj.isDict()) {
    action->lookupRaw("D", &raw);
    entrySourceRef(&raw, &threadNum, &threadGen);
    raw.release();
  } else if (obj.isInt()) {
    threadIndex = obj.getInt();
  } else if (obj.isString()) {
    threadTitle = obj.getString()->copy();
  }
  obj.release();
  // A bead comes as a dictionary or an index. It is optional, so isOk does not look at it.
  action->lookup("B", &obj);
  if (obj.isDict()) {
    action->lookupRaw("B", &raw);
    entrySourceRef(&raw, &beadNum, &beadGen);
    raw.release();
  } else if (obj.isInt()) {
    beadIndex = obj.getInt();
  }
  obj.release();
}

LinkArticle::~LinkArticle() {
  delete fileName;
  delete threadTitle;
}

// Copies the name, so the caller's buffer need not outlive the action.
LinkUnknown::LinkUnknown(const char* name) : actionName(new ByteString(name)) {}

LinkUnknown::~LinkUnknown() { delete actionName; }
