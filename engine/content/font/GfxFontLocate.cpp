// Finding the program of a font: embedded, configured, an installed font, a collection font
// or a standard substitute.
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/content/fontfile/FontFileIdentifier.h"
#include "engine/content/font/CompositeSubstitute.h"
#include "engine/content/font/GfxCIDFont.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/font/GfxFontLocation.h"
#include "engine/content/font/SystemFontEntry.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"

// Takes over path in every case: it passes to the returned location or is deleted here, so a
// caller must not use or free it after the call, even when the result is null.
GfxFontLocation* GfxFont::locationForFile(ByteString* path, bool composite) {
  int kind = identifyFontFile(path->data);
  int fileType = typeForFileKind(kind, composite);
  // A negative type marks a file kind that cannot serve. The second test relies on the enum order,
  // with composite types from gfxFontCIDType0 upward: a composite font is refused a simple
  // program, and a simple font a composite one.
  if (fileType < 0 || (fileType >= gfxFontCIDType0) != composite) {
    delete path;
    return nullptr;
  }
  GfxFontLocation* location = new GfxFontLocation();
  location->kind = GfxFontLocation::externalFile;
  location->fontType = fileType;
  location->path = path;
  return location;
}

namespace {
// The row of standardFontSubstitutes: Courier, Helvetica, Times, each regular, italic, bold
// and bold italic.
int standardSubstituteRow(bool fixedWidth, bool serif, bool bold, bool italic) {
  // Rows come in groups of four, so the family gives the base and the style the offset: bold
  // italic serif is 8 + 2 + 1 = 11, the last row. Fixed width wins over serif when both are set.
  int row = fixedWidth ? 0 : serif ? 8 : 4;
  if (bold) row += 2;
  if (italic) row += 1;
  return row;
}
}  // namespace

// A composite font without a program of its own, and none installed under its name: an
// installed font of its CJK collection in its style (serif or sans, bold), the collection's
// font, or for Latin text the standard substitute of its style. The glyphs are then found
// through Unicode, so any installed program kind serves.
GfxFontLocation* GfxFont::locateCompositeSubstitute(EngineSettings* settings) {
  // The cast holds because locateFont calls this method only when isCIDFont() is true.
  GfxCIDFont* cid = (GfxCIDFont*)this;
  // A weight of 600 or more counts as bold even if the font's flags do not say so.
  CompositeSubstituteStyle style = compositeSubstituteStyle(name, flags | (weight >= 600 ? gfxFontBold : 0),
                                                            cid->getCollection(), cid->toUnicode);
  int faceIndex = 0;
  ByteString unnamed("");
  if (style.collection) {
    ByteString collection(style.collection);
    ByteString* path = nullptr;
    // A plain sans request skips the style lookup and goes straight to the collection's font,
    // which is also the fallback when no styled file turns up.
    if (style.serif || style.bold)
      path = settings->findCollectionStyleFontFile(&collection, style.serif, style.bold, &faceIndex);
    if (!path) path = settings->findCollectionFontFile(&collection, &faceIndex);
    if (path) {
      // The copy is for the message below, since locationForFile takes path over.
      ByteString shown(path);
      GfxFontLocation* location = locationForFile(path, true);
      // A refused file is already deleted at this point, and the search goes on to the standard
      // substitute.
      if (location) {
        reportError(errSyntaxWarning, -1, "Substituting font '{0:t}' for '{1:t}'", &shown,
                    name ? name : &unnamed);
        location->faceIndex = faceIndex;
        return location;
      }
    }
  }
  int row = standardSubstituteRow(style.fixedWidth, style.serif, style.bold, style.italic);
  ByteString substituteName(standardFontSubstitutes[row].name);
  ByteString* path = settings->findFontFile(&substituteName, &faceIndex);
  if (!path) return nullptr;
  // The substitute is typed as a simple font's program. locationForFile would refuse such a type
  // for a composite font, so the location is built by hand here and path has to be deleted on
  // failure.
  int fileType = typeForFileKind(identifyFontFile(path->data), false);
  if (fileType < 0) {
    delete path;
    return nullptr;
  }
  reportError(errSyntaxWarning, -1, "Substituting font '{0:t}' for '{1:t}'", &substituteName,
              name ? name : &unnamed);
  GfxFontLocation* location = new GfxFontLocation();
  location->kind = GfxFontLocation::externalFile;
  location->fontType = fileType;
  location->path = path;
  location->faceIndex = faceIndex;
  location->substituteIndex = row;
  return location;
}

// The order of the steps is the order of preference, and a step without a usable result falls
// through to the next. The result is a new location, or null for a Type 3 font, without settings,
// or when the last substitute has no usable file.
GfxFontLocation* GfxFont::locateFont(CrossRefTable* xref) {
  // Type 3 glyphs are drawn by content streams in the PDF, so there is no font program to find.
  if (type == gfxFontType3) return nullptr;
  bool composite = isCIDFont();

  if (embeddedRef.num >= 0) {
    PdfObject refObj, obj;
    refObj.makeRef(embeddedRef.num, embeddedRef.gen);
    if (xref) xref->lock();
    refObj.fetch(xref, &obj);
    if (xref) xref->unlock();
    // The object is fetched only to learn whether it is a stream; the location keeps just the
    // reference.
    bool isStream = obj.isStream();
    obj.release();
    if (isStream) {
      GfxFontLocation* location = new GfxFontLocation();
      location->kind = GfxFontLocation::embedded;
      location->fontType = type;
      location->embeddedRef = embeddedRef;
      return location;
    }
    // A wrong object is reported but does not end the search: the font is then treated like one
    // that is not embedded.
    reportError(errSyntaxError, -1, "Embedded font object is wrong type");
  }

  EngineSettings* settings = gEngineSettings;
  if (!settings) return nullptr;

  int faceIndex = 0;
  if (name) {
    ByteString* path = settings->findFontFile(name, &faceIndex);
    if (path) {
      GfxFontLocation* location = locationForFile(path, composite);
      if (location) {
        location->faceIndex = faceIndex;
        return location;
      }
    }
  }

  // Standard aliases are tried for simple fonts only.
  const char* standardName = composite ? nullptr : getStandardAliasName();
  if (standardName) {
    ByteString standard(standardName);
    ByteString* path = settings->findFontFile(&standard, &faceIndex);
    if (path) {
      GfxFontLocation* location = locationForFile(path, false);
      if (location) {
        location->faceIndex = faceIndex;
        return location;
      }
    }
  }

  if (name) {
    int kind = 0;
    ByteString* path = settings->findSystemFontByFaceName(name, &kind, &faceIndex);
    if (!path) path = settings->findSystemFontFile(name, &kind, &faceIndex);
    if (path) {
      int fileType = -1;
      // A collection counts as TrueType too, because faceIndex tells which of its faces is meant.
      bool trueType = kind == systemFontTrueType || kind == systemFontTrueTypeCollection;
      if (composite) {
        if (trueType) fileType = gfxFontCIDType2;
        // An OpenType file is accepted for a composite font only. For a simple font fileType stays
        // -1, so the file is dropped below and a substitute is sought.
        if (kind == systemFontOpenType) fileType = gfxFontCIDType0COT;
      } else {
        // Type 1 files are not among the installed kinds here; TrueType files are.
        if (trueType) fileType = gfxFontTrueType;
      }
      if (fileType >= 0) {
        GfxFontLocation* location = new GfxFontLocation();
        location->kind = GfxFontLocation::externalFile;
        location->fontType = fileType;
        location->path = path;
        location->faceIndex = faceIndex;
        return location;
      }
      delete path;
    }
  }

  if (composite) return locateCompositeSubstitute(settings);

  // Only simple fonts get here. Boldness is judged from name, flags and weight together, the other
  // traits from the flags alone: a bold serif font gives 8 + 2 = row 10.
  int row = standardSubstituteRow((flags & gfxFontFixedWidth) != 0, (flags & gfxFontSerif) != 0,
                                  substituteIsBold(name, flags, weight), (flags & gfxFontItalic) != 0);
  const char* substitute = standardFontSubstitutes[row].name;
  ByteString substituteName(substitute);
  ByteString* path = settings->findFontFile(&substituteName, &faceIndex);
  if (!path) return nullptr;
  GfxFontLocation* location = locationForFile(path, false);
  // No delete is needed, as locationForFile has already freed the path it refused.
  if (!location) return nullptr;
  ByteString unnamed("");
  reportError(errSyntaxWarning, -1, "Substituting font '{0:s}' for '{1:t}'", substitute,
              name ? name : &unnamed);
  location->faceIndex = faceIndex;
  location->substituteIndex = row;
  return location;
}
