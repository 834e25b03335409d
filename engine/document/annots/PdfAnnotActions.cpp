// An annotation's actions by trigger: the main action ("/"), the AA triggers, the media of
// movie, sound, file-attachment and rich-media annotations and their activation conditions.
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/HashIterator.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/MultimediaFile.h"

namespace {

const char* const mainTrigger = "/";

// A Condition name of an activation or deactivation dictionary, other than the one that means
// "when the user asks"; empty otherwise.
std::string conditionOf(PdfDict* settings, const char* key, const char* explicitCondition) {
  PdfObject entry, condition;
  settings->lookup(key, &entry);
  std::string result;
  if (entry.isDict()) {
    entry.getDict()->lookup("Condition", &condition);
    if (condition.isName() && !condition.isName(explicitCondition)) result = condition.getName();
  }
  condition.release();
  entry.release();
  return result;
}

}  // namespace

// The table holds plain pointers, so the reference held on each action is released before the map
// goes. Clearing the pointer afterwards makes a second call harmless and lets the destructor
// delete actions again.
void PdfAnnot::dropActions() {
  if (!actions) return;
  HashIterator* iterator;
  ByteString* key;
  void* value;
  actions->startIteration(&iterator);
  while (actions->getNext(&iterator, &key, &value)) ReleaseSharedObject((LinkAction*)value);
  delete actions;
  actions = nullptr;
}

// Takes over the caller's reference to the action; dropActions or a later entry of the same
// trigger releases it. The table must already exist.
void PdfAnnot::storeAction(const char* trigger, LinkAction* action) {
  // An entry that yielded no action leaves an earlier one of the same trigger in place.
  if (!action) return;
  // A later entry of the same trigger replaces the earlier one.
  LinkAction* old = (LinkAction*)actions->remove(trigger);
  if (old) ReleaseSharedObject(old);
  actions->add(new ByteString(trigger), action);
}

// The order decides which action wins, since a later store replaces an earlier one: A or Dest
// first, then AA, then the media. A Sound annotation with both a usable A and a sound stream
// therefore ends up with the sound as its main action.
int PdfAnnot::parseActions(PdfDict* annotDict) {
  dropActions();
  actions = new StringHashMap(true, 7);
  // Hands the parser both the resolved value and the raw entry, which may still be a reference.
  auto parseEntry = [&](PdfDict* dict, const char* key) {
    PdfObject value, raw;
    dict->lookup(key, &value);
    dict->lookupRaw(key, &raw);
    LinkAction* action = LinkAction::parse(doc, &value, &raw, &ref, pageNum);
    value.release();
    raw.release();
    return action;
  };
  PdfObject a, obj;
  annotDict->lookup("A", &a);
  // In a movie annotation, A says how to play the movie and is not an action, so it is left to the
  // Movie branch. Dest counts only for a link whose A is no dictionary; an A that fails to parse
  // does not fall back to it.
  if (a.isDict() && !isSubtype("Movie")) {
    storeAction(mainTrigger, parseEntry(annotDict, "A"));
  } else if (!a.isDict() && isSubtype("Link")) {
    annotDict->lookup("Dest", &obj);
    if (!obj.isNull() && !obj.isNone()) storeAction(mainTrigger, LinkAction::parseDest(&obj));
    obj.release();
  }
  PdfObject aa;
  annotDict->lookup("AA", &aa);
  if (aa.isDict()) {
    PdfDict* triggers = aa.getDict();
    for (int i = 0; i < triggers->getLength(); ++i) {
      triggers->getValue(i, &obj);
      bool isDict = obj.isDict();
      obj.release();
      // The value was fetched only to check its type; parseEntry looks it up again under its key.
      if (isDict) storeAction(triggers->getKey(i), parseEntry(triggers, triggers->getKey(i)));
    }
  }
  aa.release();
  if (isSubtype("Movie")) {
    annotDict->lookup("Movie", &obj);
    // Only an explicit false in A stops the movie from becoming the main action; a missing A, true
    // or a dictionary lets it through.
    if (obj.isDict() && !(a.isBool() && !a.getBool()))
      storeAction(mainTrigger, parseMovieAction(&obj, &ref, nullptr));
    obj.release();
  } else if (isSubtype("Sound")) {
    annotDict->lookup("Sound", &obj);
    if (obj.isStream()) {
      PdfObject raw;
      annotDict->lookupRaw("Sound", &raw);
      storeAction(mainTrigger, parseSoundAction(&obj, &raw, &ref));
      raw.release();
    }
    obj.release();
  } else if (isSubtype("FileAttachment")) {
    annotDict->lookup("FS", &obj);
    if (obj.isDict()) {
      PdfObject raw;
      annotDict->lookupRaw("FS", &raw);
      MultimediaFile* file = new MultimediaFile(&obj, nullptr, &raw);
      // Without embedded data there is nothing to open, so the file object is deleted here instead
      // of passing to an action.
      if (file->hasEmbeddedStream())
        storeAction(mainTrigger, new LinkFileAttachment(file));
      else
        delete file;
      raw.release();
    }
    obj.release();
  } else if (isSubtype("RichMedia")) {
    LinkAction* media = parseRichMediaAction(annotDict, &ref);
    if (media) {
      storeAction(mainTrigger, media);
      // Activation and deactivation conditions (page opened, visible, closed, ...) become
      // triggers the viewer fires on page events.
      annotDict->lookup("RichMediaSettings", &obj);
      if (obj.isDict()) {
        // A Condition of PV, for example, stores a play action under "PV", while XA gives an empty
        // string and adds no trigger. A condition that matches an AA key replaces that action.
        std::string on = conditionOf(obj.getDict(), "Activation", "XA");
        if (!on.empty())
          storeAction(on.c_str(), new LinkMediaExecute(new ByteString("multimedia_play"), ref.num, ref.gen));
        std::string off = conditionOf(obj.getDict(), "Deactivation", "XD");
        if (!off.empty())
          storeAction(off.c_str(),
                      new LinkMediaExecute(new ByteString("multimedia_close"), ref.num, ref.gen));
      }
      obj.release();
    }
  }
  a.release();
  // Each rebuild clears the display text and flag, so they have to be set after this call.
  delete displayText;
  displayText = nullptr;
  displayFlag = 0;
  return actions->getCount();
}

// The table keeps its reference, so the pointer is good only until the next parseActions or the
// annotation's destruction. An annotation built with displayOnly has no table and answers null.
LinkAction* PdfAnnot::getAction(const char* trigger) const {
  if (!actions) return nullptr;
  return (LinkAction*)actions->lookup(trigger && trigger[0] ? trigger : mainTrigger);
}

int PdfAnnot::getActionCount() const { return actions ? actions->getCount() : 0; }
