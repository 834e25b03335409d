/*
 * Implements the tagged value that the rest of the object model is built from, together with the
 * text storage behind names and keywords. Common names and keywords point into constant blocks and
 * other texts are heap copies; the address alone tells the two apart when a value is freed.
 * Copying starts from a bitwise copy that copyOwned then completes, and releaseOwned undoes the
 * ownership by the same tags. Fetching goes one step further than copying, through the
 * cross-reference table or the writer's hook.
 */
#include "engine/core/objects/PdfObject.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfNameText.h"

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"

// The offsets in PdfCommonKeyword depend on this exact text: "<<" and its NUL fill bytes 0 to 2,
// so ">>" starts at 3. A keyword added or changed here shifts all that follow it. The literal's
// own NUL ends "endstream".
const char pdfCommonKeywords[] = "<<\0>>\0[\0]\0R\0obj\0endobj\0stream\0endstream";

namespace {

// Tests the address, not the text: a heap copy of "obj" is not a common keyword and has to be
// freed. The comparison is made on integers because ordering pointers into different objects is
// not defined by the language.
bool isCommonKeyword(const char* cmd) {
  uintptr_t at = (uintptr_t)cmd, first = (uintptr_t)pdfCommonKeywords;
  return at >= first && at < first + sizeof(pdfCommonKeywords);
}

// The shared name texts of dupNameText, each NUL-terminated: the names that pages, their
// resources, fonts, images, annotations and the document's catalog nearly always hold. A name
// text pointing into this block owns no memory.
constexpr char commonNames[] =
    "Type\0"
    "Page\0"
    "Pages\0"
    "Parent\0"
    "Kids\0"
    "Count\0"
    "Resources\0"
    "MediaBox\0"
    "CropBox\0"
    "BleedBox\0"
    "TrimBox\0"
    "ArtBox\0"
    "Contents\0"
    "Rotate\0"
    "Annots\0"
    "Group\0"
    "Metadata\0"
    "StructParents\0"
    "Tabs\0"
    "Thumb\0"
    "Trans\0"
    "UserUnit\0"
    "PieceInfo\0"
    "LastModified\0"
    "Font\0"
    "XObject\0"
    "ExtGState\0"
    "ColorSpace\0"
    "Pattern\0"
    "Shading\0"
    "Properties\0"
    "ProcSet\0"
    "PDF\0"
    "Text\0"
    "ImageB\0"
    "ImageC\0"
    "ImageI\0"
    "Transparency\0"
    "S\0"
    "CS\0"
    "I\0"
    "K\0"
    "DeviceRGB\0"
    "DeviceGray\0"
    "DeviceCMYK\0"
    "ICCBased\0"
    "Indexed\0"
    "Separation\0"
    "DeviceN\0"
    "Length\0"
    "Filter\0"
    "DecodeParms\0"
    "FlateDecode\0"
    "DCTDecode\0"
    "LZWDecode\0"
    "ASCII85Decode\0"
    "ASCIIHexDecode\0"
    "RunLengthDecode\0"
    "CCITTFaxDecode\0"
    "JBIG2Decode\0"
    "JPXDecode\0"
    "Predictor\0"
    "Columns\0"
    "Colors\0"
    "BitsPerComponent\0"
    "Subtype\0"
    "Image\0"
    "Form\0"
    "BBox\0"
    "Matrix\0"
    "Width\0"
    "Height\0"
    "ImageMask\0"
    "Decode\0"
    "SMask\0"
    "Mask\0"
    "Interpolate\0"
    "Intent\0"
    "FormType\0"
    "Link\0"
    "Annot\0"
    "Rect\0"
    "Border\0"
    "BS\0"
    "W\0"
    "A\0"
    "URI\0"
    "GoTo\0"
    "D\0"
    "Dest\0"
    "F\0"
    "P\0"
    "N\0"
    "H\0"
    "C\0"
    "M\0"
    "T\0"
    "V\0"
    "Widget\0"
    "Popup\0"
    "Open\0"
    "Ff\0"
    "DA\0"
    "AP\0"
    "AS\0"
    "MK\0"
    "BaseFont\0"
    "Encoding\0"
    "FirstChar\0"
    "LastChar\0"
    "Widths\0"
    "FontDescriptor\0"
    "Type1\0"
    "Type0\0"
    "Type3\0"
    "TrueType\0"
    "MMType1\0"
    "CIDFontType0\0"
    "CIDFontType2\0"
    "WinAnsiEncoding\0"
    "MacRomanEncoding\0"
    "StandardEncoding\0"
    "Differences\0"
    "BaseEncoding\0"
    "Flags\0"
    "FontBBox\0"
    "ItalicAngle\0"
    "Ascent\0"
    "Descent\0"
    "CapHeight\0"
    "XHeight\0"
    "StemV\0"
    "StemH\0"
    "AvgWidth\0"
    "MaxWidth\0"
    "MissingWidth\0"
    "Leading\0"
    "FontFile\0"
    "FontFile2\0"
    "FontFile3\0"
    "FontName\0"
    "FontFamily\0"
    "FontStretch\0"
    "FontWeight\0"
    "CharSet\0"
    "CIDSet\0"
    "ToUnicode\0"
    "DescendantFonts\0"
    "CIDSystemInfo\0"
    "Registry\0"
    "Ordering\0"
    "Supplement\0"
    "DW\0"
    "W2\0"
    "CIDToGIDMap\0"
    "Identity\0"
    "Identity-H\0"
    "Identity-V\0"
    "CharProcs\0"
    "FontMatrix\0"
    "XYZ\0"
    "Fit\0"
    "FitH\0"
    "FitR\0"
    "Catalog\0"
    "Root\0"
    "Info\0"
    "Size\0"
    "Prev\0"
    "ID\0"
    "XRef\0"
    "ObjStm\0"
    "First\0"
    "Extends\0"
    "Index\0"
    "Names\0"
    "Outlines\0"
    "Dests\0"
    "Title\0"
    "Next\0"
    "Last\0"
    "Producer\0"
    "Creator\0"
    "CreationDate\0"
    "ModDate\0"
    "Author\0"
    "Subject\0"
    "Keywords\0"
    "PageLabels\0"
    "PageMode\0"
    "PageLayout\0"
    "ViewerPreferences\0"
    "OpenAction\0"
    "AcroForm\0"
    "MarkInfo\0"
    "Marked\0"
    "StructTreeRoot\0"
    "Lang\0"
    "OCProperties\0"
    "Version\0"
    "Nums\0"
    "Limits\0"
    "SA\0"
    "OP\0"
    "op\0"
    "OPM\0"
    "CA\0"
    "ca\0"
    "BM\0"
    "Normal\0"
    "LW\0"
    "LC\0"
    "LJ\0"
    "ML\0"
    "RI\0"
    "SM\0"
    "TR\0"
    "TK\0"
    "Multiply\0"
    "Alpha\0"
    "Luminosity\0"
    "G\0"
    "Functions\0"
    "Function\0"
    "FunctionType\0"
    "Domain\0"
    "Range\0"
    "C0\0"
    "C1\0"
    "Bounds\0"
    "Extend\0"
    "Coords\0"
    "ShadingType\0"
    "Background\0"
    "PatternType\0"
    "PaintType\0"
    "TilingType\0"
    "XStep\0"
    "YStep\0"
    "Annotation\0"
    "Q\0"
    "NM\0"
    "Square\0"
    "Circle\0"
    "Highlight\0"
    "Underline\0"
    "StrikeOut\0"
    "Ink\0"
    "Line\0"
    "Polygon\0"
    "FreeText\0"
    "Stamp\0"
    "FileAttachment\0"
    "EmbeddedFile\0"
    "EmbeddedFiles\0"
    "Filespec\0"
    "UF\0"
    "EF\0"
    "Params\0"
    "XML\0"
    "BitsPerCoordinate\0"
    "BitsPerFlag\0"
    "Pg\0"
    "StructParent\0"
    "MCID\0"
    "Span\0"
    "Sect\0"
    "Part\0"
    "Art\0"
    "Div\0"
    "Figure\0"
    "Table\0"
    "TH\0"
    "TD\0"
    "L\0"
    "LI\0"
    "LBody\0"
    "Lbl\0"
    "Artifact\0"
    "Layout\0"
    "OC\0"
    "OCG\0"
    "OCGs\0"
    "OCMD\0"
    "Usage\0"
    "View\0"
    "Print\0"
    "ON\0"
    "OFF\0"
    "Order\0"
    "RBGroups\0"
    "JS\0"
    "JavaScript\0"
    "Named\0"
    "Action\0"
    "Launch\0"
    "Base\0"
    "Threads\0"
    "Article\0"
    "Bead\0"
    "R\0"
    "Perms\0"
    "Encrypt\0"
    "Standard\0"
    "O\0"
    "U\0"
    "EncryptMetadata\0"
    "CF\0"
    "StmF\0"
    "StrF\0"
    "V2\0"
    "AESV2\0"
    "AESV3\0"
    "Off\0"
    "Yes\0"
    "Btn\0"
    "Tx\0"
    "Ch\0"
    "Sig\0";

// The shared names by a hash of their text: open addressing, a slot holds an offset + 1 into
// commonNames (0 for empty).
constexpr unsigned commonNameSlots = 1024;
// Must be no less than the longest shared name, or that name would never be found; the longest now
// have 17 bytes.
constexpr size_t commonNameMaxLength = 24;

// Has to give the same result as a caller folding nameTextHashStep byte by byte, since
// dupNameTextHashed looks up such hashes in the table built with this one.
constexpr unsigned hashName(const char* text, size_t length) {
  unsigned h = nameTextHashStart;
  for (size_t i = 0; i < length; ++i) h = nameTextHashStep(h, (unsigned char)text[i]);
  return h;
}

// Maps a text to its place in commonNames. The constructor and findHashed must probe alike: start
// at the low 10 bits of the hash and step one slot at a time, wrapping at the end. There are more
// slots than names, so an empty slot always ends the probe.
struct CommonNameTable {
  unsigned short slots[commonNameSlots] = {};
  // Filled by the compiler: finding a name costs no check whether the table is made yet.
  constexpr CommonNameTable() {
    // The block ends with the last name's NUL and then the literal's own. The + 1 stops the loop
    // before that extra NUL, which would otherwise be entered as an empty name.
    for (size_t at = 0; at + 1 < sizeof(commonNames);) {
      size_t length = 0;
      while (commonNames[at + length]) ++length;
      unsigned h = hashName(commonNames + at, length) & (commonNameSlots - 1);
      while (slots[h]) h = (h + 1) & (commonNameSlots - 1);
      // The + 1 keeps offset 0 distinct from an empty slot: "Type" at offset 0 is stored as 1,
      // "Page" at offset 5 as 6. Offsets must stay small enough for an unsigned short.
      slots[h] = (unsigned short)(at + 1);
      at += length + 1;
    }
  }
  const char* find(const char* text) const {
    // Length and hash in one pass; a name longer than any shared one stops early.
    unsigned h = nameTextHashStart;
    size_t length = 0;
    for (; text[length]; ++length) {
      // Reached only when another byte follows, so a text of exactly 24 bytes is still looked up
      // and one of 25 is given up here.
      if (length == commonNameMaxLength) return nullptr;
      h = nameTextHashStep(h, (unsigned char)text[length]);
    }
    return findHashed(text, length, h);
  }
  // The same for text of a known length (no NUL inside) whose hash is given.
  const char* find(const char* text, size_t length, unsigned h) const {
    // Decided before the hash is used, so a caller with a longer text may pass any hash.
    if (length > commonNameMaxLength) return nullptr;
    return findHashed(text, length, h);
  }

private:
  const char* findHashed(const char* text, size_t length, unsigned h) const {
    // Names are never removed from the table, so the first empty slot proves that the text is not
    // shared.
    for (h &= commonNameSlots - 1; slots[h]; h = (h + 1) & (commonNameSlots - 1)) {
      const char* candidate = commonNames + slots[h] - 1;
      size_t i = 0;
      while (i < length && candidate[i] == text[i]) ++i;
      // The NUL check rejects a longer name that merely begins with the text: "Font" matches four
      // bytes of "FontBBox", but the fifth is not NUL.
      if (i == length && candidate[i] == 0) return candidate;
    }
    return nullptr;
  }
};

}  // namespace

// Tells where the text lives, not what it says: a separate copy of "Type" answers false and is
// freed like any other copy.
bool isSharedNameText(const char* text) {
  uintptr_t at = (uintptr_t)text, first = (uintptr_t)commonNames;
  return at >= first && at < first + sizeof(commonNames);
}

constexpr CommonNameTable commonNameTableData;

const CommonNameTable& commonNameTable() { return commonNameTableData; }

// The result may lie in constant memory despite its char* type, so callers must not write through
// it, and must give it back through freeNameText rather than free.
char* dupNameText(const char* text) {
  if (const char* shared = commonNameTable().find(text)) return const_cast<char*>(shared);
  return dupCString(text);
}

char* dupNameText(const char* text, size_t length) {
  // Too long to be shared, so hashing is skipped; the 0 is never looked at because find checks the
  // length first.
  if (length > commonNameMaxLength) return dupNameTextHashed(text, length, 0);
  return dupNameTextHashed(text, length, hashName(text, length));
}

char* dupNameTextHashed(const char* text, size_t length, unsigned hash) {
  if (const char* shared = commonNameTable().find(text, length, hash)) return const_cast<char*>(shared);
  // The allocation size is an int and one byte is added for the NUL, so 0x7FFFFFFE is the longest
  // text that still fits.
  if (length >= 0x7FFFFFFF) fatalError("Bogus memory allocation size");
  char* copy = (char*)memAlloc((int)length + 1);
  memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

// Null is accepted: it lies outside the shared block, and free ignores it.
void freeNameText(char* text) {
  if (!isSharedNameText(text)) free(text);
}

XPDObjFetchFunc xpdObjFetchHook = nullptr;
XPDObjOrigRefFunc xpdObjOrigRefHook = nullptr;

// The names stand in the order of PdfObjectType, so a new tag needs its name at the same index and
// the upper bound moved along with it.
const char* pdfObjectTypeName(int type) {
  static const char* const names[] = {"boolean", "integer", "real",       "string", "name",
                                      "null",    "array",   "dictionary", "stream", "ref",
                                      "cmd",     "error",   "eof",        "none",   "xpdobj"};
  if (type < 0 || type > pdfXPDObj) return "unknown";
  return names[type];
}

PdfObject* PdfObject::makeString(ByteString* s) {
  type = pdfString;
  string = s;
  return this;
}

PdfObject* PdfObject::makeName(const char* text) {
  type = pdfName;
  name = dupNameText(text);
  return this;
}

PdfObject* PdfObject::makeArray(CrossRefTable* xref) {
  type = pdfArray;
  array = new PdfArray(xref);
  return this;
}

PdfObject* PdfObject::makeDict(CrossRefTable* xref) {
  type = pdfDictionary;
  dict = new PdfDict(xref);
  return this;
}

PdfObject* PdfObject::makeStream(Stream* s) {
  type = pdfStream;
  stream = s;
  return this;
}

PdfObject* PdfObject::makeCmd(const char* text) {
  type = pdfCmd;
  cmd = dupCString(text);
  return this;
}

// The first byte only picks a candidate; the full comparison below decides. "startxref" picks
// "stream", fails the comparison and is copied as an ordinary command.
PdfObject* PdfObject::makeCommonCmd(const char* text) {
  // Each keyword's place in the table, found by its first byte.
  int at;
  switch (text[0]) {
    case '<':
      at = kwDictOpen;
      break;
    case '>':
      at = kwDictClose;
      break;
    case '[':
      at = kwArrayOpen;
      break;
    case ']':
      at = kwArrayClose;
      break;
    case 'R':
      at = kwRef;
      break;
    case 'o':
      at = kwObj;
      break;
    case 'e':
      // "endobj" and "endstream" first differ in their fourth byte. The tests run left to right
      // and stop at the first mismatch, so a text as short as "e" is not read past its NUL.
      at = text[1] == 'n' && text[2] == 'd' && text[3] == 'o' ? kwEndObj : kwEndStream;
      break;
    case 's':
      at = kwStream;
      break;
    default:
      return makeCmd(text);
  }
  if (strcmp(pdfCommonKeywords + at, text) != 0) return makeCmd(text);
  return makeCommonCmd((PdfCommonKeyword)at);
}

PdfObject* PdfObject::makeXPDObj(XPDObj* object) {
  type = pdfXPDObj;
  xpdObj = object;
  return this;
}

// On entry out holds the same pointers as this object. Each case replaces the pointer with a copy
// or counts one more holder, so that both objects can later be released independently.
void PdfObject::copyOwned(PdfObject* out) const {
  switch (type) {
    case pdfString:
      out->string = string ? new ByteString(string) : nullptr;
      break;
    case pdfName:
      // A shared name needs nothing more: the pointer already copied into out is valid for the
      // life of the program.
      if (!isSharedNameText(name)) out->name = dupCString(name);
      break;
    case pdfCmd:
      // Shared keywords are duplicated too. The copy lies outside the keyword block, so
      // releaseOwned frees it like any other command.
      out->cmd = dupCString(cmd);
      break;
    case pdfArray:
      // Only the count changes, so both values refer to one array, and a change made through
      // either is seen through both. Dictionaries behave the same way.
      array->incRef();
      break;
    case pdfDictionary:
      dict->incRef();
      break;
    case pdfStream:
      out->stream = stream ? stream->clone() : nullptr;
      break;
    default:
      break;
  }
}

// The result belongs to the caller, who must release it. The recursion value is not used here,
// only handed on to the cross-reference table.
PdfObject* PdfObject::fetch(CrossRefTable* xref, PdfObject* out, int recursion) const {
  if (type == pdfXPDObj) {
    // Set before the hook runs, so out is a valid null when no hook is installed or no object is
    // held.
    out->makeNull();
    if (xpdObjFetchHook && xpdObj) xpdObjFetchHook(xpdObj, out);
    return out;
  }
  // Without a cross-reference table a reference falls through to copyTo and comes back as a
  // reference.
  if (type == pdfRef && xref) {
    xref->fetch(ref.num, ref.gen, out, recursion);
    return out;
  }
  return copyTo(out);
}

// Leaves the tag and the dangling payload in place; release resets both right after, which is why
// this is not called on its own.
void PdfObject::releaseOwned() {
  switch (type) {
    case pdfString:
      delete string;
      break;
    case pdfName:
      freeNameText(name);
      break;
    case pdfCmd:
      if (!isCommonKeyword(cmd)) free(cmd);
      break;
    case pdfArray:
      array->decRef();
      break;
    case pdfDictionary:
      // Dropping the last reference deletes the dictionary, whose destructor releases its values
      // in turn, so nested containers are freed recursively.
      dict->decRef();
      break;
    case pdfStream:
      delete stream;
      break;
    default:
      break;
  }
}

bool PdfObject::isName(const char* text) const { return type == pdfName && strcmp(name, text) == 0; }

bool PdfObject::isDictOfType(const char* text) const { return type == pdfDictionary && dict->hasType(text); }

int PdfObject::getLength() const {
  if (type == pdfArray) return array->getLength();
  if (type == pdfDictionary) return dict->getLength();
  return 0;
}

PdfObject* PdfObject::lookupInDict(const char* key, PdfObject* out, int recursion) const {
  if (type != pdfDictionary) return out->makeNull();
  return dict->lookup(key, out, recursion);
}

// Recurses into arrays and dictionaries but prints a reference as its numbers, so objects that
// refer to each other, such as a page and its parent, do not make it loop.
void PdfObject::printTo(FILE* f) const {
  switch (type) {
    case pdfBoolean:
      fputs(boolean ? "true" : "false", f);
      break;
    case pdfInteger:
      fprintf(f, "%d", integer);
      break;
    case pdfReal:
      fprintf(f, "%g", real);
      break;
    case pdfString:
      fputc('(', f);
      // Written by length because a string may contain NUL bytes; the bytes go out unchanged.
      if (string) fwrite(string->data, 1, (size_t)string->length, f);
      fputc(')', f);
      break;
    case pdfName:
      fprintf(f, "/%s", name);
      break;
    case pdfNull:
      fputs("null", f);
      break;
    case pdfArray:
      fputc('[', f);
      for (int i = 0; i < array->length; ++i) {
        if (i > 0) fputc(' ', f);
        array->items[i].printTo(f);
      }
      fputc(']', f);
      break;
    case pdfDictionary:
      fputs("<<", f);
      for (int i = 0; i < dict->length; ++i) {
        // The spaces around the key separate the entries as well: a Type of Page and a Count of 3
        // print as << /Type /Page /Count 3 >>.
        fprintf(f, " /%s ", dict->entries[i].key);
        dict->entries[i].value.printTo(f);
      }
      fputs(" >>", f);
      break;
    case pdfStream:
      fputs("<stream>", f);
      break;
    case pdfRef:
      fprintf(f, "%d %d R", ref.num, ref.gen);
      break;
    case pdfCmd:
      fputs(cmd, f);
      break;
    case pdfError:
      fputs("<error>", f);
      break;
    case pdfEof:
      fputs("<EOF>", f);
      break;
    case pdfNone:
      fputs("<none>", f);
      break;
    default:
      break;  // an object held by the writer prints nothing
  }
}

// Resolves nothing. A held object answers through the writer's hook, and without that hook it
// counts as having no reference.
bool PdfObject::getSourceRef(PdfRef* out) const {
  if (type == pdfRef) {
    *out = ref;
    return true;
  }
  if (type == pdfXPDObj && xpdObj && xpdObjOrigRefHook) return xpdObjOrigRefHook(xpdObj, out);
  return false;
}
