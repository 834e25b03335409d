#pragma once
#include <atomic>

#include "engine/core/objects/PdfObject.h"

class CrossRefTable;
class GfxColorSpace;
class GfxFontDict;
class PdfDict;
class PtrList;
class SharedObject;
class StringHashMap;

// One resource dictionary made ready for interpretation: every entry is parsed once, when the
// level is built, into per-kind maps keyed by name. Reference-counted (the count starts at 1);
// after construction it is read-only and may serve several interpreters at once.
class GfxResources {
public:
  // resources may be null or not a dictionary: the level is then empty. formsBeingParsed is
  // handed to form parsing, which uses it against forms that contain themselves.
  GfxResources(CrossRefTable* xref, PdfObject* resources, PtrList* formsBeingParsed);
  GfxResources(const GfxResources&) = delete;
  GfxResources& operator=(const GfxResources&) = delete;

  void incRef();
  // Drops one reference; the last one deletes the level.
  void release();

  // Null for the three device space names; otherwise the entry with a reference for the
  // caller, or null.
  GfxColorSpace* findColorSpace(const char* name);

  // The resources of the page's parent node, which a page's own replace: writers leave fonts
  // there that the page names, and readers find them. Taken from a dictionary; the fonts of
  // the parent are parsed only when a font is looked up there.
  void setParentResources(PdfObject* parentResources);
  // The parent's fonts (null when there are none), made on first call by whichever thread
  // comes first.
  GfxFontDict* getParentFonts();

  int refCount;
  GfxFontDict* fonts;
  StringHashMap* xObjects;     // SharedObject* (XObjects)
  StringHashMap* colorSpaces;  // GfxColorSpace*
  StringHashMap* patterns;     // SharedObject* (patterns)
  StringHashMap* shadings;     // SharedObject* (shadings)
  StringHashMap* extGStates;   // SharedObject* (extended graphics states)
  StringHashMap* properties;   // OCMembership*
  CrossRefTable* xref;

  // Parsers of the entries that other parts of the engine provide; each answers null when
  // the value does not parse (after its own report).
  static GfxFontDict* makeFontDict(CrossRefTable* xref, const PdfRef* ref, PdfDict* dict);
  static void deleteFontDict(GfxFontDict* fonts);
  static SharedObject* parseXObject(PdfObject* value, CrossRefTable* xref, PtrList* forms);
  static SharedObject* parsePattern(PdfObject* value, CrossRefTable* xref);
  static SharedObject* parseShading(PdfObject* value, CrossRefTable* xref);
  static SharedObject* parseExtGState(PdfObject* value, CrossRefTable* xref);

private:
  PdfObject parentResources;  // dictionary or none
  std::atomic<GfxFontDict*> parentFonts;
  std::atomic<bool> parentFontsMade;

  ~GfxResources();
  void buildFonts(PdfObject* resources);

public:
  static void releaseValue(int kind, void* value);

private:
  StringHashMap* buildMap(PdfObject* resources, const char* key, int kind, PtrList* forms);
};
