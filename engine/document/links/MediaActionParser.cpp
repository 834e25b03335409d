// The media actions of Movie and Sound actions and annotations, and of rich-media annotations
// (whose assets become movies, sounds or slide images by content type or file name).
#include <cstring>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/MultimediaFile.h"

namespace {

const char* const slideShowType = "application/vnd.tavro.zip-slideshow";
const char* const flashType = "application/x-shockwave-flash";

// Deletes an action that is not ok, so callers get either a usable action or null; a null argument
// passes straight through.
template <class T>
T* keepIfOk(T* action) {
  if (action && !action->isOk()) {
    delete action;
    return nullptr;
  }
  return action;
}

// The first name among the content's Subtype, its first configuration's Subtype and that
// configuration's first instance's Subtype; empty when none is a name.
std::string richMediaSubtype(PdfDict* content) {
  PdfObject obj;
  content->lookup("Subtype", &obj);
  std::string result = obj.isName() ? obj.getName() : "";
  obj.release();
  if (!result.empty()) return result;
  // Each deeper level is consulted only while no name was found, so a Subtype on the content hides
  // those of its configurations. A missing or wrongly typed level just leaves the result empty.
  PdfObject configs, config;
  content->lookup("Configurations", &configs);
  if (configs.isArray()) configs.getArray()->get(0, &config);
  if (config.isDict()) {
    config.getDict()->lookup("Subtype", &obj);
    if (obj.isName()) result = obj.getName();
    obj.release();
    if (result.empty()) {
      PdfObject instances, instance;
      config.getDict()->lookup("Instances", &instances);
      if (instances.isArray()) instances.getArray()->get(0, &instance);
      if (instance.isDict()) {
        instance.getDict()->lookup("Subtype", &obj);
        if (obj.isName()) result = obj.getName();
        obj.release();
      }
      instance.release();
      instances.release();
    }
  }
  config.release();
  configs.release();
  return result;
}

// The last four characters of a name, upper-cased (a to z only), when it is longer than four;
// a shorter name as it is.
std::string nameSuffix(const ByteString* name) {
  // "clip.m4a" gives ".M4A" and "clip.webm" gives "WEBM". A bare ".swf" is exactly four characters
  // long, so it keeps its lower case and does not match ".SWF" in assetAction.
  if (name->length <= 4) return std::string(name->data, name->length);
  std::string tail(name->data + name->length - 4, 4);
  for (char& c : tail)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  return tail;
}

// One asset (file specification dictionary) as an action, or null.
LinkAction* assetAction(PdfObject* value, PdfObject* raw, PdfObject* pairName, const std::string& subtype,
                        const PdfRef* annotRef) {
  // The file goes to whichever action is returned; only the path that makes no action deletes it
  // at the end.
  MultimediaFile* file = new MultimediaFile(value, nullptr, raw);
  ByteString* type = file->getContentType();
  if (type) {
    // The content type is tried before the name. A Flash type counts only when the annotation's
    // subtype is Flash too; otherwise the tests go on with the file name.
    if (type->compare(flashType) == 0 && subtype == "Flash") return new LinkMovie(file, annotRef, nullptr);
    if (type->compareN("audio/", 6) == 0) return new LinkSound(file, annotRef, 2);
    if (type->compareN("video/", 6) == 0) return new LinkMovie(file, annotRef, nullptr);
  }
  // The key paired with the asset in the Names array stands in when the file specification has no
  // name. pairText is declared at function level because name may point to it until the suffix is
  // taken.
  ByteString* name = file->getFileName();
  ByteString pairText;
  if (!name && pairName->isString()) {
    pairText.append(pairName->getString());
    name = &pairText;
  }
  std::string suffix = name ? nameSuffix(name) : "";
  // A recognised suffix shuts out the subtype tests below: a .SWF asset under subtype "Video"
  // gives no action, while "clip.mp4" under the same subtype becomes a movie.
  if (suffix == ".SWF") {
    if (subtype == "Flash") {
      file->setContentType(new ByteString(flashType));
      return new LinkMovie(file, annotRef, nullptr);
    }
  } else if (suffix == ".ZIP") {
    // The type is set from the suffix, replacing whatever the file specification gave, so that
    // later code can tell the slide show by its content type.
    file->setContentType(new ByteString(slideShowType));
    return new LinkSlideImages(file, annotRef, 3);
  } else if (suffix == ".M4A") {
    return new LinkSound(file, annotRef, 2);
  } else if (subtype == "Sound") {
    return new LinkSound(file, annotRef, 2);
  } else if (subtype == "Video") {
    return new LinkMovie(file, annotRef, nullptr);
  }
  delete file;
  return nullptr;
}

// Integer Default of a Width or Height dictionary of the presentation window; 0 otherwise.
int windowDefault(PdfDict* window, const char* key) {
  PdfObject size, def;
  window->lookup(key, &size);
  int value = 0;
  if (size.isDict()) {
    size.getDict()->lookup("Default", &def);
    if (def.isInt()) value = def.getInt();
    def.release();
  }
  size.release();
  return value;
}

// Walks RichMediaSettings, Activation, Presentation and Window, looking up each level only when
// the one above is a dictionary. The movie is left unchanged unless Window is reached; a size
// without an integer Default is passed on as 0.
void applyPresentationWindow(PdfDict* annotDict, LinkMovie* movie) {
  PdfObject settings, activation, presentation, window;
  annotDict->lookup("RichMediaSettings", &settings);
  if (settings.isDict()) settings.getDict()->lookup("Activation", &activation);
  if (activation.isDict()) activation.getDict()->lookup("Presentation", &presentation);
  if (presentation.isDict()) presentation.getDict()->lookup("Window", &window);
  if (window.isDict())
    movie->setFloatingWindow(windowDefault(window.getDict(), "Width"),
                             windowDefault(window.getDict(), "Height"));
  window.release();
  presentation.release();
  activation.release();
  settings.release();
}

}  // namespace

// Takes over operation, which may be null: it is deleted on each early return and otherwise handed
// to the LinkMovie.
LinkMovie* parseMovieAction(PdfObject* movie, const PdfRef* annotRef, ByteString* operation) {
  if (!movie->isDict()) {
    reportError(errSyntaxError, -1, "Bad Movie Dictionary");
    delete operation;
    return nullptr;
  }
  // The file specification is followed when it is stored as a reference.
  PdfObject f;
  movie->getDict()->lookup("F", &f);
  MultimediaFile* file = new MultimediaFile(&f, nullptr, nullptr);
  f.release();
  if (!file->isOk()) {
    delete file;
    delete operation;
    return nullptr;
  }
  return keepIfOk(new LinkMovie(file, annotRef, operation));
}

// Returns null unless the stream has a dictionary, a sampling rate R of at least 1 and a sample
// size B of 8, 16 or 32 bits. A missing B counts as 8, but a missing R counts as 0 and so is
// refused.
LinkSound* parseSoundAction(PdfObject* sound, const PdfObject* soundRef, const PdfRef* annotRef) {
  if (!sound->isStream()) {
    reportError(errSyntaxError, -1, "Bad Sound Dictionary");
    return nullptr;
  }
  PdfDict* dict = sound->getStream()->getDictionary();
  if (!dict) return nullptr;
  PdfObject obj;
  dict->lookup("R", &obj);
  double rate = obj.isNum() ? obj.getNum() : 0;
  obj.release();
  dict->lookup("B", &obj);
  int bits = obj.isInt() ? obj.getInt() : 8;
  obj.release();
  if (!(rate >= 1) || (bits != 8 && bits != 16 && bits != 32)) return nullptr;
  // Because a content type is given here, MultimediaFile does not read the stream's own Subtype or
  // Params.
  MultimediaFile* file = new MultimediaFile(sound, new ByteString("audio/pcm"), soundRef);
  if (!file->isOk()) {
    delete file;
    return nullptr;
  }
  return keepIfOk(new LinkSound(file, annotRef, 3));
}

// Turns the first asset that yields an action into the annotation's action, which the caller owns.
// The subtype is worked out once beforehand, as it helps to decide how each asset is taken.
LinkAction* parseRichMediaAction(PdfDict* annotDict, const PdfRef* annotRef) {
  PdfObject content;
  annotDict->lookup("RichMediaContent", &content);
  if (!content.isDict()) {
    content.release();
    reportError(errSyntaxError, -1, "Bad annotation action");
    return nullptr;
  }
  std::string subtype = richMediaSubtype(content.getDict());
  LinkAction* action = nullptr;
  PdfObject assets, names;
  content.getDict()->lookup("Assets", &assets);
  if (assets.isDict()) assets.getDict()->lookup("Names", &names);
  if (names.isArray() && names.getArray()->getLength() >= 2) {
    PdfArray* array = names.getArray();
    // Names holds key and value pairs, so the values sit at odd indexes. With five entries, 1 and
    // 3 are visited and the unpaired key at 4 is ignored.
    for (int i = 1; i < array->getLength() && !action; i += 2) {
      PdfObject value, raw, pairName;
      array->get(i, &value);
      if (value.isDict()) {
        array->getRaw(i, &raw);
        array->get(i - 1, &pairName);
        action = assetAction(&value, &raw, &pairName, subtype, annotRef);
      }
      value.release();
      raw.release();
      pairName.release();
    }
  }
  names.release();
  assets.release();
  content.release();
  action = keepIfOk(action);
  // The kind is checked before the cast because the action may also be a sound or slide images,
  // which get no presentation window.
  if (action && action->getKind() == actionMovie) applyPresentationWindow(annotDict, (LinkMovie*)action);
  return action;
}
