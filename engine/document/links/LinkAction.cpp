// The action parser: the S name chooses the kind, each kind reads its own entries.
#include "engine/document/links/LinkAction.h"

#include <cstring>
#include <set>
#include <utility>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkFormActions.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "engine/document/links/MultimediaFile.h"
#include "engine/document/links/Rendition.h"

LinkAction::LinkAction() : objNum(0), objGen(0) {}

LinkAction::~LinkAction() { next.release(); }

// Both outputs are set on every path, so callers may pass uninitialised variables, as parse does.
bool entrySourceRef(const PdfObject* raw, int* num, int* gen) {
  PdfRef ref;
  if (raw && raw->getSourceRef(&ref)) {
    *num = ref.num;
    *gen = ref.gen;
    return true;
  }
  *num = 0;
  *gen = 0;
  return false;
}

// A DOS, UF or F entry that is not a string is passed over and the next key is tried, so the order
// of the list is the order of preference.
ByteString* parseFileSpecName(PdfObject* fileSpec) {
  if (fileSpec->isString()) return fileSpec->getString()->copy();
  if (fileSpec->isDict()) {
    for (const char* key : {"DOS", "UF", "F"}) {
      PdfObject name;
      fileSpec->getDict()->lookup(key, &name);
      if (name.isString()) {
        ByteString* result = name.getString()->copy();
        name.release();
        return result;
      }
      name.release();
    }
  }
  reportError(errSyntaxWarning, -1, "Illegal file spec in link");
  return nullptr;
}

namespace {

// The zip content types the viewer plays itself; any other zip is shown as slide images.
const char* const programZipTypes[] = {"application/vnd.tavro.zip-slideshow",
                                       "application/vnd.tavro.zip-animation",
                                       "application/vnd.tavro.zip-html"};

// Completes a rendition after parsing, with the content type of zip media and the pages of its
// subtitles. The rendition must have passed isOk; doc may be null, in which case page references
// stay unresolved and the default page is used.
void adjustRendition(PdfDocument* doc, LinkRendition* rendition, int defaultPage) {
  MultimediaFile* file = rendition->getMediaFile();
  ByteString* type = file ? file->getContentType() : nullptr;
  // The match is on the substring, so a type such as application/x-zip-compressed also counts as
  // zip and is replaced by the first entry of programZipTypes.
  if (type && strstr(type->data, "zip")) {
    bool known = false;
    for (const char* programType : programZipTypes)
      if (type->compare(programType) == 0) known = true;
    if (!known) file->setContentType(new ByteString(programZipTypes[0]));
  }
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  for (int i = 0; i < rendition->getSubtitleCount(); ++i) {
    MediaSubtitleInfo* entry = rendition->getSubtitle(i);
    // A page of 1 or more is kept. Otherwise the page reference is looked up, and a result below 1
    // falls through to defaultPage. Chained actions come with a default of 0, so their subtitles
    // can end up without a page.
    if (entry->page < 1 && entry->pageRefNum > 0 && catalog)
      entry->page = catalog->findPage(entry->pageRefNum, entry->pageRefGen);
    if (entry->page < 1) entry->page = defaultPage;
  }
}

// Reads the Annotation entry twice: resolved, to reach its Movie dictionary, and unresolved, to
// learn the annotation's own reference. A directly stored annotation has no reference, and
// parseMovieAction then gets null for it.
LinkAction* parseMovieEntry(PdfDict* dict) {
  PdfObject annot, movie;
  dict->lookup("Annotation", &annot);
  LinkAction* action = nullptr;
  if (annot.isDict()) annot.getDict()->lookup("Movie", &movie);
  // An annotation named by its title (T) cannot be found from here: no action, no message.
  if (movie.isDict()) {
    PdfObject annotRaw, operation;
    dict->lookupRaw("Annotation", &annotRaw);
    PdfRef annotRef;
    bool haveRef = annotRaw.getSourceRef(&annotRef);
    dict->lookup("Operation", &operation);
    // Operation is accepted as a name or a string; a missing entry or another type means Play.
    ByteString* op = operation.isName()     ? new ByteString(operation.getName())
                     : operation.isString() ? operation.getString()->copy()
                                            : new ByteString("Play");
    action = parseMovieAction(&movie, haveRef ? &annotRef : nullptr, op);
    annotRaw.release();
    operation.release();
  }
  movie.release();
  annot.release();
  return action;
}

// Passes on the sound both resolved and as stored. A Sound entry that is not a stream gives null
// without a report.
LinkAction* parseSoundEntry(PdfDict* dict, const PdfRef* annotRef) {
  PdfObject sound, soundRaw;
  dict->lookup("Sound", &sound);
  LinkAction* action = nullptr;
  if (sound.isStream()) {
    dict->lookupRaw("Sound", &soundRaw);
    action = parseSoundAction(&sound, &soundRaw, annotRef);
  }
  sound.release();
  soundRaw.release();
  return action;
}

}  // namespace

// The S name picks the class, whose constructor reads its own entries; the shared ending then
// rejects failures and attaches the object number and the Next entry. The caller owns the result.
// Only this action is parsed here, and its successors wait for parseNext.
LinkAction* LinkAction::parse(PdfDocument* doc, PdfObject* action, PdfObject* actionRef,
                              const PdfRef* annotRef, int defaultPage) {
  int num, gen;
  // An action stored directly gets 0, 0, which collectActionChain takes to mean that it has no
  // identity to compare.
  entrySourceRef(actionRef, &num, &gen);
  if (!action->isDict()) {
    reportError(errSyntaxWarning, -1, "Bad annotation action");
    return nullptr;
  }
  PdfDict* dict = action->getDict();
  PdfObject s;
  dict->lookup("S", &s);
  if (!s.isName()) {
    s.release();
    reportError(errSyntaxWarning, -1, "Bad annotation action");
    return nullptr;
  }
  LinkAction* result = nullptr;
  if (s.isName("GoTo")) {
    PdfObject d;
    dict->lookup("D", &d);
    result = new LinkGoTo(&d);
    d.release();
  } else if (s.isName("GoToR")) {
    result = new LinkGoToR(dict);
  } else if (s.isName("Launch")) {
    result = new LinkLaunch(dict);
  } else if (s.isName("URI")) {
    result = new LinkURI(dict);
  } else if (s.isName("Named")) {
    result = new LinkNamed(dict);
  } else if (s.isName("Thread")) {
    result = new LinkArticle(dict);
  } else if (s.isName("Movie")) {
    result = parseMovieEntry(dict);
  } else if (s.isName("Rendition")) {
    LinkRendition* rendition = new LinkRendition(doc, dict);
    // A rendition that failed to parse is left untouched here and deleted by the common isOk check
    // below.
    if (rendition->isOk()) adjustRendition(doc, rendition, defaultPage);
    result = rendition;
  } else if (s.isName("Sound")) {
    result = parseSoundEntry(dict, annotRef);
  } else if (s.isName("RichMediaExecute")) {
    result = new LinkMediaExecute(dict);
  } else if (s.isName("JavaScript")) {
    result = new LinkJavaScript(dict);
  } else if (s.isName("Hide")) {
    result = new LinkHide(dict);
  } else if (s.isName("SubmitForm")) {
    result = new LinkSubmitForm(dict);
  } else if (s.isName("ResetForm")) {
    result = new LinkResetForm(dict);
  } else if (s.isName("SetOCGState")) {
    result = new LinkSetOCGState(dict);
  } else {
    // An unlisted name still gets an object instead of null, so its Next entry can be kept too.
    // The name is read from s, so this has to come before s is released.
    result = new LinkUnknown(s.getName());
  }
  s.release();
  if (!result) return nullptr;
  if (!result->isOk()) {
    delete result;
    return nullptr;
  }
  result->objNum = num;
  result->objGen = gen;
  // Next is stored unresolved. A chain that loops therefore costs nothing at this point, and the
  // reference survives to identify the following action.
  dict->lookupRaw("Next", &result->next);
  if (result->next.isNull()) result->next.release();
  return result;
}

// A bare destination has no action dictionary, so the result keeps object number 0 and no Next
// entry is read for it.
LinkAction* LinkAction::parseDest(PdfObject* dest) {
  LinkGoTo* action = new LinkGoTo(dest);
  if (!action->isOk()) {
    delete action;
    return nullptr;
  }
  return action;
}

// Goes one level down only; collectActionChain repeats it for the deeper ones. Items that are not
// dictionaries or do not parse are skipped, and the rest are still read.
void LinkAction::parseNext(PdfDocument* doc, std::vector<LinkAction*>* out) {
  if (next.isNone() || next.isNull() || !doc) return;
  CrossRefTable* xref = doc->getXRef();
  PdfObject resolved;
  next.fetch(xref, &resolved);
  if (resolved.isDict()) {
    // next serves as the unresolved entry, which gives the new action its object number when Next
    // is a reference.
    LinkAction* action = parse(doc, &resolved, &next, nullptr, 0);
    if (action) out->push_back(action);
  } else if (resolved.isArray()) {
    PdfArray* array = resolved.getArray();
    // The limit counts everything in out, including what the caller had put there before, and not
    // just the items of this array.
    for (int i = 0; i < array->getLength() && (int)out->size() < maxChainActions; ++i) {
      PdfObject raw, item;
      array->getRaw(i, &raw);
      raw.fetch(xref, &item);
      if (item.isDict()) {
        LinkAction* action = parse(doc, &item, &raw, nullptr, 0);
        if (action) out->push_back(action);
      }
      raw.release();
      item.release();
    }
  }
  resolved.release();
}

// first must not be null. If its Next is [A B] and A has Next C, out receives A, C, B.
// children[level] holds the parsed Next actions of stack[level], so the two vectors grow and
// shrink together.
void collectActionChain(PdfDocument* doc, LinkAction* first, std::vector<LinkAction*>* out) {
  // Depth first with an explicit stack: each action is followed by its own chain before its
  // later siblings run, as the Next entries nest. Actions reached through references are
  // remembered, so a chain that refers back ends there.
  std::set<std::pair<int, int>> seen;
  // Seeding the set with the first action ends a chain that leads back to it; otherwise it would
  // be parsed again and appended as a new object.
  if (first->getObjNum() > 0) seen.insert({first->getObjNum(), first->getObjGen()});
  std::vector<std::pair<LinkAction*, size_t>> stack;  // an action and its next child to visit
  std::vector<std::vector<LinkAction*>> children;
  int total = 0;
  bool cut = false;
  auto expand = [&](LinkAction* action) {
    std::vector<LinkAction*> kids;
    action->parseNext(doc, &kids);
    std::vector<LinkAction*> kept;
    for (LinkAction* kid : kids) {
      // Actions without an object number are not entered in the set and count as new each time,
      // leaving the total to bound them.
      bool again = kid->getObjNum() > 0 && !seen.insert({kid->getObjNum(), kid->getObjGen()}).second;
      if (again || total >= LinkAction::maxChainActions) {
        // Dropping a repeat is normal and stays silent; only a new action lost to the limit leads
        // to the report. Dropped actions are deleted here because no one else will hold them.
        cut = cut || !again;
        delete kid;
        continue;
      }
      ++total;
      kept.push_back(kid);
    }
    // From here each kept action is on its way to out, which takes over ownership when the loop
    // below reaches it.
    children.push_back(std::move(kept));
    stack.push_back({action, 0});
  };
  expand(first);
  while (!stack.empty()) {
    size_t level = stack.size() - 1;
    size_t index = stack[level].second;
    if (index >= children[level].size()) {
      stack.pop_back();
      children.pop_back();
      continue;
    }
    // The position is saved before expand runs, because expand pushes to both vectors and may move
    // their storage. No reference into them may be held across that call.
    stack[level].second = index + 1;
    LinkAction* kid = children[level][index];
    out->push_back(kid);
    expand(kid);
  }
  if (cut) reportError(errSyntaxWarning, -1, "Action chain is too long; the rest is ignored");
}

// The kind check is what makes the cast valid: a class that answers actionRendition from getKind
// must be a LinkRendition. GetSubtitle relies on the same rule.
int GetMediaSubtitleCount(LinkAction* action) {
  if (!action || action->getKind() != actionRendition) return 0;
  return ((LinkRendition*)action)->getSubtitleCount();
}

MediaSubtitleInfo* LinkAction::GetSubtitle(LinkAction* action, int index) {
  if (!action || action->getKind() != actionRendition) return nullptr;
  return ((LinkRendition*)action)->getSubtitle(index);
}
