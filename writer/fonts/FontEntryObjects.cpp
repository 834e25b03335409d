// The PDF objects behind a font entry: the Type 0 font over an embedded TrueType subset with
// its descriptor, CIDSet, widths and ToUnicode map.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "engine/content/cmap/PdfCMap.h"
#include "engine/content/font/GfxCIDFont.h"
#include "engine/content/font/GfxFont.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfDocEncoding.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "writer/encoders/CEncoder.h"
#include "writer/fonts/FontEmbedder.h"

#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include "writer/fonts/TrueTypeFontSubSet.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

// Null when there is no updater, document or table. evictFont, fetchCatalog and updateCMapWidths
// test for that, while the builders pass the result straight to makeDict and fetch.
CrossRefTable* tableOf(XPDUpdater* updater) {
  return updater && updater->document ? updater->document->getXRef() : nullptr;
}

void putName(PdfDict* d, const char* key, const char* name) {
  PdfObject v;
  d->set(key, v.makeName(name));
}
void putInt(PdfDict* d, const char* key, int value) {
  PdfObject v;
  d->set(key, v.makeInt(value));
}
void putString(PdfDict* d, const char* key, const char* text) {
  PdfObject v;
  d->set(key, v.makeString(new ByteString(text)));
}
void putRef(PdfDict* d, const char* key, XPDObj* o) {
  PdfObject v;
  d->set(key, v.makeXPDObj(o));
}

// A new writer object holding value (taken over).
XPDObj* newHeld(XPDUpdater* updater, PdfObject* value) {
  // Gives null when the writer supplies no object, so the builders test the results before they
  // publish a font.
  XPDObj* o = updater->writer->newObject();
  if (o) o->setValue(value);
  return o;
}

// A placeholder that can be referenced before its content exists. makeType0IdentityFont links such
// objects into its dictionaries, and finishIdentityFont later fills them through setValue without
// touching the links.
XPDObj* newNull(XPDUpdater* updater) {
  PdfObject v;
  return newHeld(updater, v.makeNull());
}

// The dictionary held by a writer object reached through an xpdobj entry of d, or null.
XPDObj* heldEntry(PdfDict* d, const char* key) {
  PdfObject raw;
  // lookupRaw keeps the entry unresolved, so the caller gets the writer object itself and can
  // replace its value. Missing entries and plain file references both give null.
  d->lookupRaw(key, &raw);
  XPDObj* o = raw.isXPDObj() ? raw.getXPDObj() : nullptr;
  raw.release();
  return o;
}

PdfDict* dictOf(XPDObj* o) { return o && o->value && o->value->isDict() ? o->value->getDict() : nullptr; }

// Adapter with the signature XBufferSink expects; user is the CEncoder chain that
// makeFontFile2Stream stores in the sink.
int sinkToEncoder(void* user, const void* bytes, int length) {
  return ((CEncoder*)user)->write((const char*)bytes, length);
}

// Moves an object's generation key one step away from zero, so that the engine's font cache,
// keyed by it, never answers the font as it was before.
void evictFont(XPDUpdater* updater, XPDObj* font) {
  CrossRefTable* xref = tableOf(updater);
  if (!xref || !xref->fontCache || !font) return;
  // The cached font is removed under the old key first, because the next step changes origGen.
  // Generation 0 becomes 1 and -1 becomes -2, so the sign is kept. Without a font cache the
  // generation stays as it is.
  PdfRef key{font->origNum, font->origGen};
  xref->fontCache->remove(key);
  font->origGen = font->origGen >= 0 ? font->origGen + 1 : font->origGen - 1;
}

}  // namespace

// Builds a CID font W array of the form code [width width ...], with a new group wherever the
// codes stop being consecutive. The pairs (5,600) (6,500) (7,1000) (9,400) give 5 [600 500] 9
// [400]. The caller owns the returned array.
PdfArray* buildWidthArray(std::vector<std::pair<unsigned, unsigned>> pairs) {
  std::vector<unsigned> packed;
  packed.reserve(pairs.size());
  // Code in the high half and width in the low half let one integer sort order the pairs by code
  // and then by width. Both values are cut to 16 bits.
  for (const auto& p : pairs) packed.push_back(((p.first & 0xffff) << 16) | (p.second & 0xffff));
  std::sort(packed.begin(), packed.end());
  PdfArray* w = new PdfArray(nullptr);
  PdfArray* run = nullptr;
  unsigned last = 0;
  for (unsigned v : packed) {
    unsigned code = v >> 16, width = v & 0xffff;
    // 1000 is the DW that the CID fonts built here declare, so it needs no entry. Widths 0 and
    // 65535 are left out as well. Clearing run makes the next kept code open a new group.
    if (width == 0 || width == 1000 || width == 65535) {
      run = nullptr;
      continue;
    }
    // Equal codes are neighbours after the sort, with the smaller width first. Code 5 given with
    // 500 and 600 therefore keeps 500.
    if (run && code == last) continue;  // one width per code
    if (!run || code != last + 1) {
      PdfObject c, a;
      w->add(c.makeInt((int)code));
      a.makeArray(nullptr);
      // run goes on pointing at the array just placed in w, so the widths added below land inside
      // that group.
      run = a.getArray();
      w->add(&a);
    }
    PdfObject x;
    run->add(x.makeInt((int)width));
    last = code;
  }
  return w;
}

// Hashes the bytes as little-endian 32-bit words with wrapping unsigned arithmetic, then writes
// the hash as six base-26 letters, lowest digit first. The single byte 0x80 gives h = 128, which
// is 24 + 4 * 26, hence YEAAAA. No terminator is written, so the caller's buffer must already hold
// one after the sixth letter.
void makeSubsetTag(const unsigned char* bytes, int count, char* tag) {
  unsigned h = 0;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    unsigned w = bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | ((unsigned)bytes[i + 3] << 24);
    h = w - h * 1153374643u;
  }
  // One to three leftover bytes are padded with zeros to a full word, so nothing is read past
  // count.
  if (i < count) {
    unsigned char last[4] = {0, 0, 0, 0};
    memcpy(last, bytes + i, (size_t)(count - i));
    unsigned w = last[0] | (last[1] << 8) | (last[2] << 16) | ((unsigned)last[3] << 24);
    h = w - h * 1153374643u;
  }
  for (int k = 0; k < 6; ++k) {
    tag[k] = (char)('A' + h % 26);
    h /= 26;
  }
}

// Turns (code, Unicode) pairs into the text of a ToUnicode CMap. Consecutive runs become bfrange
// lines and lone pairs bfchar lines: (3,0x41) (4,0x42) (5,0x43) (9,0x61) gives the range
// <0003><0005><0041> and the single <0009><0061>.
std::string toUnicodeCMapText(std::vector<std::pair<unsigned, unsigned>> pairs) {
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::pair<unsigned, unsigned>> singles;
  std::vector<std::array<unsigned, 3>> ranges;
  for (size_t i = 0; i < pairs.size();) {
    size_t j = i + 1;
    // A run continues while code and Unicode value have advanced equally since its start. The
    // strict comparison of codes ends it at a duplicate. The high byte of the Unicode value must
    // also stay the same, because a bfrange increments just the last byte of its target: 0x00FF
    // followed by 0x0100 starts a new run.
    while (j < pairs.size() && pairs[j].first - pairs[i].first == pairs[j].second - pairs[i].second &&
           pairs[j].first > pairs[j - 1].first && (pairs[j].second >> 8) == (pairs[i].second >> 8))
      ++j;
    if (j - i == 1)
      singles.push_back(pairs[i]);
    else
      ranges.push_back({pairs[i].first, pairs[j - 1].first, pairs[i].second});
    i = j;
  }
  std::string t =
      "/CIDInit /Procset findresource begin\n12 dict begin\nbegincmap\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000><ffff>\nendcodespacerange\n";
  char line[64];
  // A CMap block may hold at most 100 entries, so 250 singles are written as blocks of 100, 100
  // and 50. The ranges below are split in the same way.
  for (size_t i = 0; i < singles.size(); i += 100) {
    size_t n = std::min<size_t>(100, singles.size() - i);
    t += std::to_string(n) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k) {
      // The mask keeps each value to four hex digits, matching the two-byte codespace declared
      // above and keeping the line well within the buffer.
      snprintf(line, sizeof line, "<%04X><%04X>\n", singles[k].first & 0xffff, singles[k].second & 0xffff);
      t += line;
    }
    t += "endbfchar\n";
  }
  for (size_t i = 0; i < ranges.size(); i += 100) {
    size_t n = std::min<size_t>(100, ranges.size() - i);
    t += std::to_string(n) + " beginbfrange\n";
    for (size_t k = i; k < i + n; ++k) {
      snprintf(line, sizeof line, "<%04x><%04x><%04x>\n", ranges[k][0] & 0xffff, ranges[k][1] & 0xffff,
               ranges[k][2] & 0xffff);
      t += line;
    }
    t += "endbfrange\n";
  }
  t += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return t;
}

// Maps a PDFDocEncoding code to its glyph name, or null where the code has none.
// makeDifferencesEncoding compares these names with StandardEncoding.
const char* pdfDocGlyphName(int code) {
  static const char* const low[8] = {"breve",        "caron",  "circumflex", "dotaccent",
                                     "hungarumlaut", "ogonek", "ring",       "tilde"};
  static const char* const high[31] = {"bullet",         "dagger",       "daggerdbl",
                                       "ellipsis",       "emdash",       "endash",
                                       "florin",         "fraction",     "guilsinglleft",
                                       "guilsinglright", "minus",        "perthousand",
                                       "quotedblbase",   "quotedblleft", "quotedblright",
                                       "quoteleft",      "quoteright",   "quotesinglbase",
                                       "trademark",      "fi",           "fl",
                                       "Lslash",         "OE",           "Scaron",
                                       "Ydieresis",      "Zcaron",       "dotlessi",
                                       "lslash",         "oe",           "scaron",
                                       "zcaron"};
  // Rejecting 127 and 159 here, together with the range check, keeps the table indexes below
  // valid: code - 24 runs from 0 to 7 and code - 128 from 0 to 30.
  if (code < 24 || code > 255 || code == 127 || code == 159) return nullptr;
  if (code < 32) return low[code - 24];
  // StandardEncoding has the curly quoteright and quoteleft at 39 and 96, so these two codes must
  // be answered before the shared ASCII range.
  if (code == 39) return "quotesingle";
  if (code == 96) return "grave";
  if (code < 127) return standardEncoding[code];
  if (code < 159) return high[code - 128];
  if (code == 160) return "Euro";
  if (code == 173) return ".notdef";
  return winAnsiEncoding[code];  // ISO Latin-1 names from 161 on
}

namespace {

// A new Encoding object whose Differences turn StandardEncoding into PDFDocEncoding.
XPDObj* makeDifferencesEncoding(XPDUpdater* updater) {
  CrossRefTable* xref = tableOf(updater);
  PdfObject enc, diffs;
  PdfDict* d = enc.makeDict(xref)->getDict();
  putName(d, "Type", "Encoding");
  PdfArray* a = diffs.makeArray(xref)->getArray();
  // The code that would continue the current run. Differences needs a number just at the start of
  // a run, since the names after it take successive codes: 24 /breve /caron up to /tilde at 31,
  // then 39 /quotesingle. No code equals -1, so the first entry gets its number.
  int next = -1;
  for (int c = 0; c < 256; ++c) {
    const char* name = pdfDocGlyphName(c);
    const char* standard = standardEncoding[c];
    // Codes without a name and codes that StandardEncoding already names alike stay out of the
    // array. The table can hold null, so it is tested before strcmp.
    if (!name || (standard && !strcmp(name, standard))) continue;
    PdfObject v;
    if (c != next) a->add(v.makeInt(c));
    a->add(v.makeName(name));
    next = c + 1;
  }
  d->set("Differences", &diffs);
  return newHeld(updater, &enc);
}

// The catalog as the writer sees it now, fetched into out.
bool fetchCatalog(XPDUpdater* updater, PdfObject* out) {
  CrossRefTable* xref = tableOf(updater);
  if (!xref) return false;
  // out may hold something even when the result is false, which is why formResources releases the
  // catalog on both paths.
  xref->fetch(xref->rootNum, xref->rootGen, out);
  return out->isDict();
}

// d[key] resolved into out when it is a dictionary.
bool lookupDict(PdfDict* d, const char* key, PdfObject* out) {
  d->lookup(key, out);
  if (out->isDict()) return true;
  // out is left empty on failure, so callers release it only after success, and registerFormFont
  // can build a new dictionary in the same variable.
  out->release();
  return false;
}

// The form's DR dictionary as it stands, resolved.
bool formResources(XPDUpdater* updater, PdfObject* dr) {
  PdfObject catalog, form;
  // The short circuit means form is filled just when ok is true, hence the release inside the
  // branch. dr stays with the caller on success.
  bool ok = fetchCatalog(updater, &catalog) && lookupDict(catalog.getDict(), "AcroForm", &form);
  if (ok) {
    ok = lookupDict(form.getDict(), "DR", dr);
    form.release();
  }
  catalog.release();
  return ok;
}

// Compares identity, not content: the same writer object, or the same number and generation. Two
// direct objects count as different even when they are equal, and so does a reference compared
// with a writer object.
bool sameObject(const PdfObject& a, const PdfObject& b) {
  if (a.isXPDObj() && b.isXPDObj()) return a.getXPDObj() == b.getXPDObj();
  if (a.isRef() && b.isRef()) return a.getRefNum() == b.getRefNum() && a.getRefGen() == b.getRefGen();
  return false;
}

// The form's encoding of that name where the form holds it as an object, else a new
// Differences encoding.
void formOrDifferencesEncoding(XPDUpdater* updater, const char* name, PdfObject* encoding) {
  // An encoding stored directly in the form is passed over, because sameObject could not recognise
  // it later from a font that uses it. A newly made one is put under the form's DR by
  // registerFormFont when the encoding is PDFDocEncoding.
  if (!findFormEncoding(updater, name, encoding) || !(encoding->isRef() || encoding->isXPDObj())) {
    encoding->release();
    encoding->makeXPDObj(makeDifferencesEncoding(updater));
  }
}

}  // namespace

bool findFormEncoding(XPDUpdater* updater, const char* name, PdfObject* out) {
  PdfObject dr, encodings;
  if (!formResources(updater, &dr)) return false;
  bool found = false;
  if (lookupDict(dr.getDict(), "Encoding", &encodings)) {
    // The raw entry is returned so that a reference stays a reference; findFormFont needs that to
    // compare identities. On false nothing is left in out.
    encodings.getDict()->lookupRaw(name, out);
    found = !out->isNone() && !out->isNull();
    if (!found) out->release();
    encodings.release();
  }
  dr.release();
  return found;
}

// Looks in the form's DR for a font under resourceName that can be used again instead of building
// a new one. Type, BaseFont, Subtype and Encoding must all agree. out is written on a match and
// left alone otherwise.
bool findFormFont(XPDUpdater* updater, const char* resourceName, const char* baseName, const char* subtype,
                  const char* encodingName, PdfObject* out) {
  PdfObject dr, fonts, raw, font;
  if (!formResources(updater, &dr)) return false;
  bool match = false;
  if (lookupDict(dr.getDict(), "Font", &fonts)) {
    fonts.getDict()->lookupRaw(resourceName, &raw);
    // raw keeps the entry as stored, since that is what the caller takes as its font object; font
    // is the resolved form used for the checks.
    raw.fetch(tableOf(updater), &font);
    if (font.isDict()) {
      PdfDict* f = font.getDict();
      PdfObject type, base, sub, enc;
      f->lookup("Type", &type);
      f->lookup("BaseFont", &base);
      f->lookup("Subtype", &sub);
      f->lookupRaw("Encoding", &enc);
      match = type.isName("Font") && base.isName(baseName) && sub.isName(subtype);
      // A null encodingName asks for a font without any Encoding, so one that has an entry does
      // not match.
      if (match && !encodingName) {
        match = enc.isNone() || enc.isNull();
      } else if (match) {
        PdfObject named;
        // The encoding may be the plain name, or the very object that the form's Encoding
        // resources hold under that name.
        match = enc.isName(encodingName) ||
                ((enc.isRef() || enc.isXPDObj()) && findFormEncoding(updater, encodingName, &named) &&
                 sameObject(enc, named));
        named.release();
      }
      type.release(), base.release(), sub.release(), enc.release();
    }
    font.release();
    fonts.release();
  }
  dr.release();
  // The plain assignment moves what raw holds into out, so raw is released just on the other path.
  if (match)
    *out = raw;
  else
    raw.release();
  return match;
}

// Publishes a newly built font in the AcroForm: its entry under DR Font, its encoding under DR
// Encoding, and a DA when the form has none. It reads entry->fontObject, so adoptFontObject sets
// that first. Without a form dictionary it does nothing.
void registerFormFont(XPDUpdater* updater, FontEntry* entry) {
  XPDObj* form = updater->getAcroForm();
  PdfDict* formDict = dictOf(form);
  if (!formDict || !entry->fontObject) return;
  CrossRefTable* xref = tableOf(updater);
  PdfObject dr;
  formDict->lookupRaw("DR", &dr);
  if (!dr.isDict()) {
    dr.release();
    dr.makeDict(xref);
  }
  PdfObject fontDict;
  entry->fontObject->fetch(xref, &fontDict);
  if (entry->encodingName == "PDFDocEncoding" && fontDict.isDict()) {
    PdfObject enc;
    fontDict.getDict()->lookupRaw("Encoding", &enc);
    // A writer object here can be the Differences encoding just made. Storing it under its name
    // lets findFormEncoding return it for the next font and lets findFormFont match this one by
    // identity. A reference came from the form's own resources, so it needs no new entry.
    if (enc.isXPDObj()) {
      PdfObject encodings;
      if (!lookupDict(dr.getDict(), "Encoding", &encodings)) encodings.makeDict(xref);
      encodings.getDict()->set("PDFDocEncoding", &enc);
      dr.getDict()->set("Encoding", &encodings);
    }
    enc.release();
  }
  fontDict.release();
  PdfObject fonts, copy;
  if (!lookupDict(dr.getDict(), "Font", &fonts)) fonts.makeDict(xref);
  // The dictionary receives a copy, because the entry keeps its own fontObject for later calls.
  fonts.getDict()->set(entry->resourceName.c_str(), entry->fontObject->copyTo(&copy));
  dr.getDict()->set("Font", &fonts);
  PdfObject da;
  formDict->lookup("DA", &da);
  // An existing DA string is kept. In the default, size 0 asks the viewer to choose the font size
  // and 0 g selects black.
  if (!da.isString()) {
    da.release();
    da.makeString(new ByteString("/Helv 0 Tf 0 g "));
    PdfObject set;
    formDict->set("DA", da.copyTo(&set));
  }
  PdfObject drCopy;
  // DR is stored after the font and encoding entries are in place. It goes in as a copy because dr
  // is needed again for the catalog's dictionary below.
  formDict->set("DR", dr.copyTo(&drCopy));
  // Appearance generation reads the catalog's form dictionary held in memory.
  if (updater->document && updater->document->getCatalog()) {
    PdfObject* held = updater->document->getCatalog()->getAcroForm();
    if (!held->isDict()) {
      held->release();
      held->makeDict(xref);
    }
    PdfObject a, b;
    held->getDict()->set("DR", dr.copyTo(&a));
    held->getDict()->set("DA", da.copyTo(&b));
  }
  dr.release();
  da.release();
}

// Returns the entry's font object, building it on the first call according to the kind of font.
// The builders' results are ignored: a failed one leaves fontObject null, so null is returned and
// a later call tries again. An entry that fits none of the branches also gives null.
PdfObject* FontEntry::getFontObject(XPDUpdater* updater, const char* resourceNameA) {
  if (fontObject) return fontObject;
  if (!updater || !updater->writer) return nullptr;
  if (standardFont)
    makeType1Font(updater, resourceNameA);
  else if (collection.empty() && encodingName == "PDFDocEncoding")
    makeTrueTypeFont(updater, resourceNameA);
  else if (!collection.empty() && encodingName != "Identity-H")
    makeType0CMapFont(updater, resourceNameA);
  else if (isIdentity())
    makeType0IdentityFont(updater, resourceNameA);
  return fontObject;
}

unsigned FontEntry::cidOf(unsigned u) const {
  if (!cmap) return 0;
  // The character goes to the CMap as two bytes, high byte first: U+AC00 becomes AC 00. Without a
  // CMap the answer is 0, which makeType0CMapFont treats as no CID.
  char bytes[2] = {(char)(u >> 8), (char)u};
  unsigned code;
  int used;
  return cmap->getCID(bytes, 2, &code, &used);
}

bool FontEntry::makeType0CMapFont(XPDUpdater* updater, const char* resourceNameA) {
  if (fontObject) return true;
  std::string base = baseFontName();
  resourceName = resourceNameA ? resourceNameA : base + "-" + encodingName;
  // Set before the search of the form, so that updateCMapWidths also works for a font taken over
  // from it.
  hasUsedChars = true;
  PdfObject found;
  // A font found in the form is already listed in DR, so it is taken as it is and registerFormFont
  // is not called.
  if (findFormFont(updater, resourceName.c_str(), base.c_str(), "Type0", encodingName.c_str(), &found)) {
    fontObject = new PdfObject(found);
    return true;
  }
  // No CIDSet or font file is passed, so the descriptor describes a font that is not embedded.
  XPDObj* descriptor = makeDescriptor(updater, true, nullptr, nullptr, nullptr);
  // The first widths cover the Latin range; the rest follow once characters are used.
  std::vector<std::pair<unsigned, unsigned>> pairs;
  for (unsigned u = 0; cmap && u < 255; ++u) {
    unsigned g = face ? FT_Get_Char_Index(face, u) : 0;
    // Characters that the face or the CMap lacks are skipped. Character 0 is exempt from both
    // tests, so it is recorded along with its CID.
    if (u != 0 && g == 0) continue;
    unsigned c = cidOf(u);
    if (u != 0 && c == 0) continue;
    usedChars.emplace(u, (int)c);
    pairs.push_back({c, (unsigned)glyphWidth(g) & 0xffff});
  }
  CrossRefTable* xref = tableOf(updater);
  PdfObject w;
  // The built array is placed in the object directly, and newHeld then passes it to the writer.
  w.type = pdfArray;
  w.array = buildWidthArray(pairs);
  XPDObj* widths = newHeld(updater, &w);
  std::string registry = "Adobe", ordering = "Korea1";
  // The collection is split at its first dash: Adobe-Korea1 gives registry Adobe and ordering
  // Korea1. Without a dash the defaults above stand.
  size_t dash = collection.find('-');
  if (dash != std::string::npos)
    registry = collection.substr(0, dash), ordering = collection.substr(dash + 1);
  PdfObject cf, info;
  PdfDict* c = cf.makeDict(xref)->getDict();
  putName(c, "Type", "Font");
  putName(c, "Subtype", "CIDFontType0");
  putName(c, "BaseFont", base.c_str());
  putRef(c, "FontDescriptor", descriptor);
  PdfDict* i = info.makeDict(xref)->getDict();
  putString(i, "Registry", registry.c_str());
  putString(i, "Ordering", ordering.c_str());
  putInt(i, "Supplement", cmap ? cmap->getSupplement() : 0);
  c->set("CIDSystemInfo", &info);
  putInt(c, "DW", 1000);
  putRef(c, "W", widths);
  XPDObj* cidFont = newHeld(updater, &cf);
  PdfObject t0, descendants, ref;
  PdfDict* t = t0.makeDict(xref)->getDict();
  putName(t, "Type", "Font");
  putName(t, "Subtype", "Type0");
  putName(t, "BaseFont", base.c_str());
  putName(t, "Encoding", encodingName.c_str());
  descendants.makeArray(xref)->getArray()->add(ref.makeXPDObj(cidFont));
  t->set("DescendantFonts", &descendants);
  XPDObj* type0 = newHeld(updater, &t0);
  // Failure returns before fontObject is set, so the entry is not left pointing at an incomplete
  // font. type0 is tested in adoptFontObject.
  if (!descriptor || !widths || !cidFont) return false;
  return adoptFontObject(updater, type0);
}

bool FontEntry::adoptFontObject(XPDUpdater* updater, XPDObj* held) {
  if (!held) return false;
  fontObject = new PdfObject();
  fontObject->makeXPDObj(held);
  // Must follow the assignment of fontObject, because registerFormFont returns at once when that
  // is null.
  registerFormFont(updater, this);
  return true;
}

// Rewrites the W array once characters from 256 up are in use and the font lacks a width for one
// of the used characters. Returns true just when a new array was stored; false covers both nothing
// to do and failure.
bool FontEntry::updateCMapWidths(XPDUpdater* updater) {
  if (!fontObject || !hasUsedChars || !updater || !updater->writer) return false;
  bool beyondLatin = false;
  for (const auto& u : usedChars) beyondLatin = beyondLatin || u.first >= 256;
  if (!beyondLatin) return false;
  CrossRefTable* xref = tableOf(updater);
  PdfRef key;
  if (!fontObject->getSourceRef(&key)) return false;
  XRefObjectCache* cache = xref ? xref->fontCache : nullptr;
  // The font is taken from the cache or else built from its dictionary for this check. It is
  // released after the loop in either case.
  GfxFont* font = cache ? (GfxFont*)cache->lookup(key) : nullptr;
  if (!font) {
    PdfObject dict;
    fontObject->fetch(xref, &dict);
    if (dict.isDict()) font = GfxFont::makeFont(xref, "F", dict.getDict(), key.num, key.gen);
    dict.release();
  }
  if (!font) return false;
  bool needed = false;
  if (font->isCIDFont()) {
    GfxCIDFont* cidFont = static_cast<GfxCIDFont*>(font);
    for (const auto& u : usedChars) {
      double w, h, vx, vy;
      // A CID for which the font already has metrics needs nothing. For the others, a rewrite is
      // worthwhile when the face has the glyph, yields its advance, and the width differs from the
      // default of 1000.
      if (cidFont->getCIDMetrics((unsigned)u.second, &w, &h, &vx, &vy)) continue;
      unsigned g = face ? FT_Get_Char_Index(face, u.first) : 0;
      FT_Fixed advance = 0;
      if (g &&
          FT_Get_Advance(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM,
                         &advance) == 0 &&
          glyphWidth(g) != 1000) {
        needed = true;
        break;
      }
    }
  }
  font->release();
  if (!needed) return false;
  // A cached font was built from the old widths, so it is dropped under its current key before the
  // array changes.
  if (cache) cache->remove(key);
  // The W object of the descendant, made when it has none.
  PdfObject type0, descendants, first, cid, raw;
  fontObject->fetch(xref, &type0);
  XPDObj* widths = nullptr;
  if (type0.isDict()) type0.getDict()->lookup("DescendantFonts", &descendants);
  if (descendants.isArray() && descendants.getArray()->getLength() == 1) {
    descendants.getArray()->getRaw(0, &first);
    // A plain reference is turned into the writer's object for it, so that the W entry is changed
    // in what the writer holds.
    XPDObj* holder = first.isXPDObj() ? first.getXPDObj()
                     : first.isRef()  ? updater->writer->getObject(first.getRefNum(), first.getRefGen())
                                      : nullptr;
    PdfDict* c = dictOf(holder);
    if (c) {
      c->lookupRaw("W", &raw);
      // A W that is already an object, by writer object or reference, is refilled in place. A
      // direct or missing one is replaced by a new null object, which receives its value at the
      // end.
      if (raw.isXPDObj())
        widths = raw.getXPDObj();
      else if (raw.isRef())
        widths = updater->writer->getObject(raw.getRefNum(), raw.getRefGen());
      else if ((widths = newNull(updater)))
        putRef(c, "W", widths);
    }
  }
  type0.release(), descendants.release(), first.release(), cid.release(), raw.release();
  if (!widths) return false;
  std::vector<std::pair<unsigned, unsigned>> pairs;
  // setValue replaces the whole array, so the pairs are built from the full set of used characters
  // and not just from those found lacking a width.
  for (const auto& u : usedChars) {
    unsigned g = face ? FT_Get_Char_Index(face, u.first) : 0;
    pairs.push_back({(unsigned)u.second, (unsigned)glyphWidth(g) & 0xffff});
  }
  PdfObject w;
  w.type = pdfArray;
  w.array = buildWidthArray(pairs);
  widths->setValue(&w);
  if (fontObject->isXPDObj() && cache) evictFont(updater, fontObject->getXPDObj());
  return true;
}

bool FontEntry::makeType1Font(XPDUpdater* updater, const char* resourceNameA) {
  if (fontObject) return true;
  if (!standardFont) return false;
  std::string base = baseFontName();
  // The default name is the first four letters of the base font: Helvetica becomes Helv, the name
  // used in the default DA of registerFormFont.
  resourceName = resourceNameA ? resourceNameA : base.substr(0, 4);
  // Null when the entry has no encoding name. findFormFont then accepts just a font without
  // Encoding, and the dictionary below gets no such entry.
  const char* enc = hasEncodingName ? encodingName.c_str() : nullptr;
  PdfObject found;
  if (findFormFont(updater, resourceName.c_str(), base.c_str(), "Type1", enc, &found)) {
    fontObject = new PdfObject(found);
    return true;
  }
  CrossRefTable* xref = tableOf(updater);
  PdfObject f;
  PdfDict* d = f.makeDict(xref)->getDict();
  putName(d, "Type", "Font");
  putName(d, "Subtype", "Type1");
  putName(d, "Name", resourceName.c_str());
  putName(d, "BaseFont", base.c_str());
  if (enc) {
    PdfObject encoding;
    formOrDifferencesEncoding(updater, enc, &encoding);
    d->set("Encoding", &encoding);
  }
  return adoptFontObject(updater, newHeld(updater, &f));
}

bool FontEntry::makeTrueTypeFont(XPDUpdater* updater, const char* resourceNameA) {
  if (fontObject) return true;
  std::string base = baseFontName();
  resourceName = resourceNameA ? resourceNameA : base;
  PdfObject found;
  if (findFormFont(updater, resourceName.c_str(), base.c_str(), "TrueType", encodingName.c_str(), &found)) {
    fontObject = new PdfObject(found);
    return true;
  }
  // makeDescriptor overwrites this with the value it writes as MissingWidth, so the Widths array
  // and the descriptor agree on codes without a character.
  int missingWidth = 500;
  XPDObj* descriptor = makeDescriptor(updater, false, nullptr, nullptr, &missingWidth);
  PdfObject encoding;
  formOrDifferencesEncoding(updater, encodingName.c_str(), &encoding);
  CrossRefTable* xref = tableOf(updater);
  PdfObject f, widths;
  PdfDict* d = f.makeDict(xref)->getDict();
  putName(d, "Type", "Font");
  putName(d, "Subtype", "TrueType");
  putName(d, "BaseFont", base.c_str());
  d->set("Encoding", &encoding);
  putRef(d, "FontDescriptor", descriptor);
  putInt(d, "FirstChar", 0);
  putInt(d, "LastChar", 255);
  PdfArray* w = widths.makeArray(xref)->getArray();
  for (int c = 0; c < 256; ++c) {
    // Tab, line feed and carriage return stand for themselves instead of going through the table.
    // Any other code that maps to 0 takes missingWidth, except code 0, which is measured as a
    // character.
    unsigned u = (c == 9 || c == 10 || c == 13) ? (unsigned)c : pdfDocEncodingToUnicode((unsigned char)c);
    PdfObject v;
    w->add(v.makeInt(c == 0 || u != 0 ? charWidth(u) : missingWidth));
  }
  d->set("Widths", &widths);
  return adoptFontObject(updater, newHeld(updater, &f));
}

// Builds the FontDescriptor from the FreeType face and its OS/2 and post tables. A null face is
// allowed and leads to defaults or omitted entries. cid selects FontStretch in place of AvgWidth
// and MissingWidth; cidSet, fontFile and missingWidth may each be null.
XPDObj* FontEntry::makeDescriptor(XPDUpdater* updater, bool cid, XPDObj* cidSet, XPDObj* fontFile,
                                  int* missingWidth) {
  CrossRefTable* xref = tableOf(updater);
  PdfObject fd;
  PdfDict* d = fd.makeDict(xref)->getDict();
  putName(d, "Type", "FontDescriptor");
  putInt(d, "Ascent", ascent());
  putInt(d, "Descent", descent());
  if (face && face->family_name && *face->family_name) putString(d, "FontFamily", face->family_name);
  const TT_OS2* os2 = face ? (const TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2) : nullptr;
  // FreeType marks a missing OS/2 table with version 0xFFFF, so its fields must not be used.
  if (os2 && os2->version == 0xFFFF) os2 = nullptr;
  // Font units are scaled to thousandths of an em; the fallback of 1000 also prevents a division
  // by zero.
  long upem = face && face->units_per_EM ? face->units_per_EM : 1000;
  // The cap height and x-height fields exist from OS/2 version 2 on. With 2048 units per em, a cap
  // height of 1466 gives 1466000 / 2048 = 715. A result of 0 is left out.
  if (os2 && os2->version >= 2) {
    if (os2->sCapHeight * 1000 / upem) putInt(d, "CapHeight", (int)(os2->sCapHeight * 1000 / upem));
    if (os2->sxHeight * 1000 / upem) putInt(d, "XHeight", (int)(os2->sxHeight * 1000 / upem));
  }
  if (os2 && os2->usWeightClass) putInt(d, "FontWeight", os2->usWeightClass);
  int flags = 0;
  if (face) {
    // These are the descriptor's flag bits: 1 fixed pitch, 64 italic, 262144 force bold.
    if (face->face_flags & FT_FACE_FLAG_FIXED_WIDTH) flags |= 1;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC) flags |= 64;
    if (face->style_flags & FT_STYLE_FLAG_BOLD) flags |= 262144;
  }
  if (os2) {
    // The high byte of sFamilyClass is the class. It adds 2 for serif, 8 for script, and either 4
    // for symbolic or 32 for nonsymbolic, so class 2 yields 2 + 32 = 34. Without an OS/2 table
    // neither 4 nor 32 is set.
    int cls = (os2->sFamilyClass >> 8) & 0xff;
    if (cls == 1 || cls == 2 || cls == 3 || cls == 4 || cls == 5 || cls == 7 || cls == 9) flags |= 2;
    if (cls == 10) flags |= 8;
    if (cls == 12) flags |= 4;
    if (cls != 12) flags |= 32;
  }
  int avgWidth = os2 ? (int)(os2->xAvgCharWidth * 1000 / upem) : 0;
  if (!cid) {
    if (avgWidth > 0) putInt(d, "AvgWidth", avgWidth);
    putInt(d, "MissingWidth", avgWidth > 0 ? avgWidth : 500);
  }
  if (missingWidth) *missingWidth = avgWidth > 0 ? avgWidth : 500;
  putInt(d, "Flags", flags);
  const TT_Postscript* post = face ? (const TT_Postscript*)FT_Get_Sfnt_Table(face, FT_SFNT_POST) : nullptr;
  // italicAngle is 16.16 fixed point, and the division drops the fraction towards zero: -12.5
  // degrees becomes -12.
  if (post) putInt(d, "ItalicAngle", (int)(post->italicAngle / 65536));
  putInt(d, "StemV", 60);
  if (cid) putName(d, "FontStretch", "Normal");
  PdfObject bbox;
  PdfArray* b = bbox.makeArray(xref)->getArray();
  long box[4] = {face ? face->bbox.xMin : 0, face ? face->bbox.yMin : 0, face ? face->bbox.xMax : 0,
                 face ? face->bbox.yMax : 0};
  for (long v : box) {
    PdfObject x;
    b->add(x.makeInt((int)v));
  }
  d->set("FontBBox", &bbox);
  putName(d, "FontName", baseFontName().c_str());
  if (cidSet) putRef(d, "CIDSet", cidSet);
  if (fontFile) putRef(d, "FontFile2", fontFile);
  return newHeld(updater, &fd);
}

// Builds the font's object graph before its characters are known. CIDSet, FontFile2 and ToUnicode
// are null placeholders and W is absent until finishIdentityFont supplies them. Unlike the other
// builders it sets fontObject itself and does not register the font in the form.
bool FontEntry::makeType0IdentityFont(XPDUpdater* updater, const char* resourceNameA) {
  if (fontObject) return true;
  std::string base = baseFontName();
  resourceName = resourceNameA ? resourceNameA : base + "-Identity-H";
  hasUsedChars = true;
  CrossRefTable* xref = tableOf(updater);
  XPDObj* cidSet = newNull(updater);
  XPDObj* fontFile = newNull(updater);
  if (!cidSet || !fontFile) return false;

  XPDObj* descriptor = makeDescriptor(updater, true, cidSet, fontFile, nullptr);

  PdfObject cf;
  PdfDict* c = cf.makeDict(xref)->getDict();
  putName(c, "Type", "Font");
  putName(c, "Subtype", "CIDFontType2");
  // With this map the CID is the glyph index, so the second value of a usedChars entry serves as
  // both when the font is finished.
  putName(c, "CIDToGIDMap", "Identity");
  putName(c, "BaseFont", base.c_str());
  putRef(c, "FontDescriptor", descriptor);
  PdfObject info;
  PdfDict* i = info.makeDict(xref)->getDict();
  putString(i, "Registry", "Adobe");
  putString(i, "Ordering", "Identity");
  putInt(i, "Supplement", 0);
  c->set("CIDSystemInfo", &info);
  putInt(c, "DW", 1000);
  XPDObj* cidFont = newHeld(updater, &cf);
  XPDObj* toUnicode = newNull(updater);

  PdfObject t0;
  PdfDict* t = t0.makeDict(xref)->getDict();
  putName(t, "Type", "Font");
  putName(t, "Subtype", "Type0");
  putName(t, "BaseFont", base.c_str());
  putName(t, "Encoding", "Identity-H");
  PdfObject descendants, ref;
  descendants.makeArray(xref)->getArray()->add(ref.makeXPDObj(cidFont));
  t->set("DescendantFonts", &descendants);
  putRef(t, "ToUnicode", toUnicode);
  XPDObj* type0 = newHeld(updater, &t0);
  if (!descriptor || !cidFont || !toUnicode || !type0) return false;
  fontObject = new PdfObject();
  fontObject->makeXPDObj(type0);
  return true;
}

// Writes one bit per used glyph, highest bit first, and derives the subset tag from those bytes,
// so the same glyph set gives the same tag. The tag is filled in even when the stream cannot be
// made and null is returned.
Stream* FontEntry::makeCIDSetStream(XPDUpdater* updater, char* tag) {
  std::vector<unsigned char> bits(8192, 0);
  int highest = 0;
  for (const auto& u : usedChars) {
    // The mask keeps the index inside the 8192 bytes, which hold 65536 bits. Glyph 10 sets 128 >>
    // 2 = 0x20 in byte 1.
    unsigned g = (unsigned)u.second & 0xffff;
    bits[g / 8] |= (unsigned char)(128 >> (g % 8));
    highest = std::max(highest, (int)g);
  }
  // The stream ends at the byte holding the highest used glyph: 10 / 8 + 1 = 2 bytes. With no used
  // characters one zero byte remains.
  int count = highest / 8 + 1;
  makeSubsetTag(bits.data(), count, tag);
  PdfObject s;
  if (!updater->makeStream(new PdfDict(tableOf(updater)), (const char*)bits.data(), count, true, &s))
    return nullptr;
  Stream* out = s.getStream();
  // Emptying s passes the stream to the caller, so s no longer holds it.
  s.type = pdfNone;
  return out;
}

Stream* FontEntry::makeToUnicodeStream(XPDUpdater* updater) {
  std::vector<std::pair<unsigned, unsigned>> pairs;
  // usedChars is keyed by character, so each pair is turned round: the map must lead from the code
  // in the page content to Unicode.
  for (const auto& u : usedChars) pairs.push_back({(unsigned)u.second, u.first});
  std::string text = toUnicodeCMapText(pairs);
  PdfObject s;
  if (!updater->makeStream(new PdfDict(tableOf(updater)), text.data(), (int)text.size(), true, &s))
    return nullptr;
  Stream* out = s.getStream();
  s.type = pdfNone;
  return out;
}

// Subsets the TrueType file to the used glyphs and compresses it as it is written. Returns null
// when the encoder chain cannot be started or the subset fails, and each exit drops the extra
// reference on the dictionary.
Stream* FontEntry::makeFontFile2Stream(XPDUpdater* updater, const char* subsetName) {
  TrueTypeTables tables(fontFilePath.c_str(), face ? (int)face->face_index : 0);
  TrueTypeFontSubSet subset(&tables);
  for (const auto& u : usedChars) subset.addGlyph(u.second, (int)u.first);
  PdfObject dict;
  dict.makeDict(tableOf(updater));
  PdfDict* d = dict.getDict();
  d->incRef();  // kept to set Length1 once the length is known
  CEncoder* chain = updater->beginFlateStream(&dict, 1);
  if (!chain) {
    d->decRef();
    return nullptr;
  }
  // The subset goes straight through the compressor: only the rebuilt tables are in memory.
  XBuffer out(new XBufferSink{sinkToEncoder, nullptr, chain});
  // The order matters: glyph data is located through loca, so that is read before the glyphs are
  // flagged and glyf and loca are rebuilt. The tables must be ready before assembleFont writes
  // them.
  subset.readLoca();
  subset.flagGlyphs();
  subset.buildGlyfLoca();
  subset.rebuildNameTable(subsetName);
  // The flush comes before the error check so that a failure while writing the last buffered bytes
  // is noticed too.
  bool ok = subset.assembleFont(&out) && out.flush() && out.getError() == 0;
  if (!ok) {
    reportError(errSyntaxError, -1, "Couldn't subset font file '{0:s}'", fontFilePath.c_str());
    updater->abortStream(chain);
    d->decRef();
    return nullptr;
  }
  // Length1 is the size before compression, which the buffer in front of the compressor has
  // counted. It is set while the extra reference is still held and before the stream is finished.
  putInt(d, "Length1", out.getLength());
  d->decRef();
  return updater->finishStream(chain);
}

// Fills in an identity font from usedChars, so it belongs after the last character has been
// recorded. CIDSet comes first because it yields the tag used in the names and in the embedded
// file. A stream that fails becomes null and the other parts are still filled; the result is then
// false.
bool FontEntry::finishIdentityFont(XPDUpdater* updater) {
  if (!updater || !updater->writer) return false;
  if (!getFontObject(updater, nullptr) || !fontObject->isXPDObj()) return false;
  XPDObj* type0 = fontObject->getXPDObj();
  PdfDict* t = dictOf(type0);
  if (!t) return false;
  PdfObject descendants;
  t->lookupRaw("DescendantFonts", &descendants);
  XPDObj* cidFont = nullptr;
  if (descendants.isArray() && descendants.getArray()->getLength() == 1) {
    PdfObject first;
    descendants.getArray()->getRaw(0, &first);
    if (first.isXPDObj()) cidFont = first.getXPDObj();
    first.release();
  }
  descendants.release();
  PdfDict* c = dictOf(cidFont);
  XPDObj* descriptor = c ? heldEntry(c, "FontDescriptor") : nullptr;
  PdfDict* fd = dictOf(descriptor);
  int error = 0;
  // The seventh byte is the terminator that makeSubsetTag does not write. The X letters remain
  // when the descriptor has no CIDSet object.
  char subsetName[7] = "XXXXXX";
  std::string name;
  if (XPDObj* cidSet = fd ? heldEntry(fd, "CIDSet") : nullptr) {
    Stream* s = makeCIDSetStream(updater, subsetName);
    PdfObject v;
    if (s)
      v.makeStream(s);
    else
      v.makeNull(), error = 1;
    cidSet->setValue(&v);
  }
  // Tag, plus sign and base name, such as YEAAAA+Name. The descriptor, both font dictionaries and
  // the rebuilt name table all receive this one string.
  name = std::string(subsetName) + "+" + baseFontName();
  if (fd) putName(fd, "FontName", name.c_str());
  if (c) putName(c, "BaseFont", name.c_str());
  putName(t, "BaseFont", name.c_str());
  if (XPDObj* fontFile = fd ? heldEntry(fd, "FontFile2") : nullptr) {
    Stream* s = makeFontFile2Stream(updater, name.c_str());
    PdfObject v;
    if (s)
      v.makeStream(s);
    else
      v.makeNull(), error = 2;
    fontFile->setValue(&v);
  }
  if (c) {
    std::vector<std::pair<unsigned, unsigned>> pairs;
    // The stored value is already a glyph index, so the width is read directly, without the
    // character lookup that updateCMapWidths needs.
    for (const auto& u : usedChars)
      pairs.push_back({(unsigned)u.second, (unsigned)glyphWidth((unsigned)u.second)});
    PdfObject w;
    w.type = pdfArray;
    w.array = buildWidthArray(pairs);
    c->set("W", &w);
  }
  if (XPDObj* toUnicode = heldEntry(t, "ToUnicode")) {
    Stream* s = makeToUnicodeStream(updater);
    PdfObject v;
    if (s)
      v.makeStream(s);
    else
      v.makeNull(), error = 3;
    toUnicode->setValue(&v);
  }
  // The dictionaries were changed in place, so a font cached from the unfinished state has to go.
  evictFont(updater, type0);
  return error == 0;
}
