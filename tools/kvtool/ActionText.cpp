/*
 * Turns a link action or destination of a PDF document into one line of text. describeAction
 * chooses by the action's kind, casts to the matching class and appends its details. Go-to actions
 * pass through describeDest, either directly or after describeNamed has looked the name up in the
 * catalog. The small helpers supply a placeholder or nothing for missing values, so the callers
 * can join strings without checks.
 */
#include "tools/kvtool/ActionText.h"

#include <cstdio>

#include "engine/core/base/ByteString.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkDest.h"
#include "engine/document/links/LinkFormActions.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MultimediaFile.h"

namespace {

// Copies by length, so zero bytes inside the string are kept; null becomes "?".
std::string text(const ByteString* s) { return s ? std::string(s->data, s->length) : std::string("?"); }

// The leading space lets callers simply chain the values: 841.89 gives " 841.89". %g keeps six
// significant digits, which fits the buffer for any double.
std::string number(double v, bool set) {
  if (!set) return " null";
  char buf[32];
  snprintf(buf, sizeof buf, " %g", v);
  return buf;
}

// The destination found is deleted here after use. A name with no destination prints alone; one
// that is found reads like "name ch1 = page 3 /Fit".
std::string describeNamed(PdfDocument* doc, const ByteString* name) {
  std::string out = "name " + text(name);
  LinkDest* dest = doc->getCatalog()->findDest(name);
  if (dest) out += " = " + describeDest(doc, dest);
  delete dest;
  return out;
}

// Each part brings its own leading space, and a null file adds nothing, so the result can follow
// any word.
std::string mediaFile(MultimediaFile* file) {
  if (!file) return "";
  std::string out;
  if (file->getFileName()) out += " file " + text(file->getFileName());
  if (file->getContentType()) out += " type " + text(file->getContentType());
  if (file->hasEmbeddedStream()) out += " embedded";
  return out;
}

}  // namespace

// The order of kinds must follow the values of the kind enumeration, which index it. dest must not
// be null.
std::string describeDest(PdfDocument* doc, const LinkDest* dest) {
  static const char* const kinds[] = {"XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};
  // A page given by reference is looked up by object and generation number; otherwise the stored
  // number is used as it is.
  int page = dest->isPageRef() ? doc->getCatalog()->findPage(dest->getPageRef().num, dest->getPageRef().gen)
                               : dest->getPageNum();
  std::string out = "page " + std::to_string(page) + " /" + kinds[dest->getKind()];
  switch (dest->getKind()) {
    case destXYZ:
      out += number(dest->getLeft(), dest->getChangeLeft()) + number(dest->getTop(), dest->getChangeTop()) +
             number(dest->getZoom(), dest->getChangeZoom());
      break;
    case destFitH:
    case destFitBH:
      out += number(dest->getTop(), dest->getChangeTop());
      break;
    case destFitV:
    case destFitBV:
      out += number(dest->getLeft(), dest->getChangeLeft());
      break;
    case destFitR:
      // These four values are printed unconditionally, so none of them reads "null".
      out += number(dest->getLeft(), true) + number(dest->getBottom(), true) +
             number(dest->getRight(), true) + number(dest->getTop(), true);
      break;
    default:
      break;
  }
  return out;
}

// The casts are unchecked and rely on getKind agreeing with the object's real class.
std::string describeAction(PdfDocument* doc, LinkAction* action) {
  if (!action) return "none";
  switch (action->getKind()) {
    case actionGoTo: {
      LinkGoTo* a = (LinkGoTo*)action;
      return "goto " +
             (a->getDest() ? describeDest(doc, a->getDest()) : describeNamed(doc, a->getNamedDest()));
    }
    case actionGoToR: {
      // The name is printed without a lookup, because it belongs to the other file and not to doc.
      LinkGoToR* a = (LinkGoToR*)action;
      return "gotor " + text(a->getFileName()) + " " +
             (a->getDest() ? describeDest(doc, a->getDest()) : "name " + text(a->getNamedDest()));
    }
    case actionLaunch:
      return "launch " + text(((LinkLaunch*)action)->getFileName());
    case actionURI:
      return "uri " + text(((LinkURI*)action)->getURI());
    case actionNamed:
      return "named " + text(((LinkNamed*)action)->getName());
    case actionMovie:
      return "movie" + mediaFile(((LinkMovie*)action)->getMediaFile());
    case actionRendition: {
      LinkRendition* a = (LinkRendition*)action;
      return "rendition op " + std::to_string(a->getOp()) + mediaFile(a->getMediaFile());
    }
    case actionSound:
      return "sound" + mediaFile(((LinkSound*)action)->getMediaFile());
    case actionArticle:
      return "thread";
    case actionSlideImages:
      return "slides" + mediaFile(((LinkSlideImages*)action)->getMediaFile());
    case actionMediaExecute:
      return "media-execute " + text(((LinkMediaExecute*)action)->getCommand());
    case actionJavaScript:
      return "javascript";
    case actionHide:
      return "hide " + std::to_string(((LinkHide*)action)->getTargetCount());
    case actionSubmitForm:
      return "submit " + text(((LinkSubmitForm*)action)->getURL());
    case actionResetForm:
      return "reset";
    case actionFileAttachment:
      return "attachment" + mediaFile(((LinkFileAttachment*)action)->getFile());
    case actionSetOCGState:
      return "set-ocg-state";
    case actionUnknown:
      return "unknown " + text(((LinkUnknown*)action)->getActionName());
  }
  // Reached only by a kind with no case above.
  return "?";
}
