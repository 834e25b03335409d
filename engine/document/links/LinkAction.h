#pragma once
#include <vector>

#include "engine/core/base/SharedObject.h"
#include "engine/core/objects/PdfObject.h"

class ByteString;
class MediaSubtitleInfo;
class PdfDocument;

// What an action does; the numbers are stored by the viewer and never change.
enum LinkActionKind {
  actionGoTo = 0,
  actionGoToR = 1,
  actionLaunch = 2,
  actionURI = 3,
  actionNamed = 4,
  actionMovie = 5,
  actionRendition = 6,
  actionSound = 7,
  actionArticle = 9,
  actionSlideImages = 10,
  actionMediaExecute = 11,
  actionJavaScript = 12,
  actionHide = 13,
  actionSubmitForm = 14,
  actionResetForm = 15,
  actionFileAttachment = 16,
  actionSetOCGState = 17,
  actionUnknown = 100
};

// An action of a link, an annotation trigger, an outline item or a Next chain, parsed from its
// dictionary (or a bare destination) into a typed object. Parsing never runs anything: it
// reads and checks what the viewer's executor needs, reports malformed input, and answers null
// when nothing usable results. Shared holders count references under refCountLock
// (ReleaseSharedObject); engine owners delete their actions directly.
class LinkAction : public SharedObject {
public:
  ~LinkAction() override;
  virtual bool isOk() = 0;
  virtual LinkActionKind getKind() = 0;

  // action: the action value, resolved; actionRef: the same entry unresolved (may be null),
  // which gives objNum and objGen; annotRef: the annotation owning the action (may be null),
  // handed to sound actions; defaultPage: the page given to rendition subtitles that name none.
  static LinkAction* parse(PdfDocument* doc, PdfObject* action, PdfObject* actionRef, const PdfRef* annotRef,
                           int defaultPage);
  // A go-to action from a bare destination (a name, string or array); null when unusable.
  static LinkAction* parseDest(PdfObject* dest);

  int getObjNum() const { return objNum; }
  int getObjGen() const { return objGen; }
  // The Next entry as stored (dictionary, array or reference); none when absent.
  PdfObject* getNext() { return &next; }
  // The actions of this action's Next entry, in order (a dictionary gives one, an array one
  // per dictionary item), appended to out; the caller owns them.
  void parseNext(PdfDocument* doc, std::vector<LinkAction*>* out);

  // The subtitle entry at an index of a rendition action's rendition (null when the index is
  // out of range, or there is no rendition or list, and for other actions).
  static MediaSubtitleInfo* GetSubtitle(LinkAction* action, int index);

  // Most actions one chain yields; a longer chain is cut with a report.
  static const int maxChainActions = 1000;

protected:
  LinkAction();

private:
  int objNum, objGen;
  PdfObject next;
};

// The whole chain of first in execution order: first, then each action of its Next entry
// followed by that action's own chain. Walked without recursion; an action object met a second
// time is skipped, and the walk stops after LinkAction::maxChainActions actions. The first
// action stays the caller's; the others are appended to out and owned by the caller.
void collectActionChain(PdfDocument* doc, LinkAction* first, std::vector<LinkAction*>* out);

// The file name of a file specification (a string, or the first string of DOS, UF and F of a
// dictionary) as a new string; null, with a report, when it has none.
ByteString* parseFileSpecName(PdfObject* fileSpec);

// The reference of an unresolved entry: a reference, or the loaded reference of a writer-held
// object; 0, 0 (and false) for anything else.
bool entrySourceRef(const PdfObject* raw, int* num, int* gen);

// The subtitle count of a rendition action's rendition (0 for other actions and none).
int GetMediaSubtitleCount(LinkAction* action);
