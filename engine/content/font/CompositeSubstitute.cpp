/*
 * Picks the look of the font that stands in for a composite font, working only from constant word
 * lists and its arguments. The collection comes from the first source that yields one: the
 * descriptor's collection, then words in the font name, then the script of the mapped text. Serif
 * is settled by the name before the flag is asked, while bold, italic and fixed width are each set
 * by either the flag or the name.
 */
#include "engine/content/font/CompositeSubstitute.h"

#include <cstring>

#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/content/font/GfxFont.h"
#include "engine/core/base/ByteString.h"

namespace {

// Whether word occurs in name, ignoring ASCII case.
bool contains(const char* name, const char* word) {
  size_t n = strlen(word);
  for (const char* p = name; *p; ++p) {
    // Setting bit 0x20 makes 'A' (0x41) equal to 'a' (0x61) and leaves '-' (0x2D) as it is. The
    // test for the end of the name stops the comparison before it runs past the terminator.
    size_t i = 0;
    while (i < n && p[i] && (p[i] | 0x20) == (word[i] | 0x20)) ++i;
    if (i == n) return true;
  }
  return false;
}

bool containsAny(const char* name, const char* const* words) {
  // The lists have no count, so each must end in a null pointer.
  for (int i = 0; words[i]; ++i) {
    if (contains(name, words[i])) return true;
  }
  return false;
}

const char* const koreanNames[] = {"Batang",  "Dotum",  "Gulim", "Gungsuh", "Myeongjo",
                                   "Myungjo", "Malgun", "Nanum", "Hangul",  nullptr};
// Plain "Gothic" is not listed, since it would also claim Latin fonts such as Century Gothic.
const char* const japaneseNames[] = {"Mincho",   "MS-Gothic", "MSGothic",  "MS-PGothic", "MSPGothic",
                                     "Meiryo",   "Ryumin",    "GothicBBB", "Kozuka",     "Heisei",
                                     "Hiragino", "YuGothic",  "Yu-Gothic", nullptr};
const char* const traditionalNames[] = {"MingLiU", "JhengHei", "DFKai", "MSung", "MHei", nullptr};
const char* const simplifiedNames[] = {"SimSun", "SimHei",   "STSong", "STHeiti",  "STKaiti",
                                       "KaiTi",  "FangSong", "YaHei",  "DengXian", nullptr};

// Serif designs of the CJK scripts and of Latin text; sans ones. A name with neither leaves
// the choice to the descriptor's serif flag.
const char* const serifNames[] = {"Mincho", "SimSun",  "Batang",   "Myeongjo",  "Myungjo", "Gungsuh",
                                  "Song",   "Ming",    "Ryumin",   "HeiseiMin", "Times",   "Serif",
                                  "Roman",  "Georgia", "Garamond", nullptr};
const char* const sansNames[] = {"Gothic", "Dotum",     "Gulim",   "Hei",    "Malgun",  "Meiryo", "Sans",
                                 "Arial",  "Helvetica", "Verdana", "Tahoma", "Calibri", nullptr};

const char* collectionOfName(const char* name) {
  if (containsAny(name, koreanNames)) return "Adobe-Korea1";
  if (containsAny(name, japaneseNames)) return "Adobe-Japan1";
  if (containsAny(name, traditionalNames)) return "Adobe-CNS1";
  if (containsAny(name, simplifiedNames)) return "Adobe-GB1";
  return nullptr;
}

// The collection whose fonts have the text's script: Hangul is Korean, kana Japanese, and
// ideographs alone are drawn with the Simplified Chinese fonts, which have them all.
const char* collectionOfText(const ToUnicodeMap* toUnicode) {
  // An identity map tells nothing about the script: walked from 0 upwards, it would reach U+1100
  // and pass for Korean.
  if (!toUnicode || toUnicode->isIdentity()) return nullptr;
  int n = toUnicode->getLength();
  // Bounds the walk to the codes that fit in two bytes, however long the map says it is.
  if (n > 0x10000) n = 0x10000;
  bool han = false;
  for (int code = 0; code < n; ++code) {
    // One code can map to several characters, as a ligature does, and each of them is examined.
    unsigned values[ToUnicodeEntry::maxValues];
    int count = toUnicode->mapToUnicode((unsigned)code, values, ToUnicodeEntry::maxValues);
    for (int i = 0; i < count; ++i) {
      unsigned u = values[i];
      // Hangul syllables, Jamo and compatibility Jamo.
      if ((u >= 0xAC00 && u <= 0xD7AF) || (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F))
        return "Adobe-Korea1";
      if (u >= 0x3040 && u <= 0x30FF) return "Adobe-Japan1";
      // Ideographs are only remembered, because Japanese and Korean text has them too: U+65E5
      // followed by the kana U+306E must still give Adobe-Japan1.
      if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF)) han = true;
    }
  }
  return han ? "Adobe-GB1" : nullptr;
}

const char* const cjkCollections[] = {"Adobe-Korea1", "Adobe-Japan1", "Adobe-CNS1", "Adobe-GB1", nullptr};

}  // namespace

bool substituteIsBold(const ByteString* name, int flags, int weight) {
  static const char* const boldNames[] = {"Bold", "Black", "Heavy", "Demi", nullptr};
  // One sign is enough, and a null name merely leaves the decision to the flags and the weight.
  return (flags & gfxFontBold) != 0 || weight >= 600 || (name && containsAny(name->data, boldNames));
}

CompositeSubstituteStyle compositeSubstituteStyle(const ByteString* name, int flags,
                                                  const ByteString* collection,
                                                  const ToUnicodeMap* toUnicode) {
  CompositeSubstituteStyle style;
  const char* text = name ? name->data : "";
  for (int i = 0; collection && cjkCollections[i]; ++i) {
    // Stores the table's own string, so the result does not depend on the lifetime of the caller's
    // collection. Other collections, such as Adobe-Identity, match nothing and leave the choice to
    // the name.
    if (collection->compare(cjkCollections[i]) == 0) style.collection = cjkCollections[i];
  }
  if (!style.collection) style.collection = collectionOfName(text);
  if (!style.collection) style.collection = collectionOfText(toUnicode);
  // Serif words are tried first because "HeiseiMin" also contains the sans word "Hei".
  if (containsAny(text, serifNames)) {
    style.serif = true;
  } else if (!containsAny(text, sansNames)) {
    // Reached only when the name has no word of either list, as with "MSung-Light". For "Arial"
    // serif stays false even if the flag is set.
    style.serif = (flags & gfxFontSerif) != 0;
  }
  // No weight is known here; 0 stays below the bold limit.
  style.bold = substituteIsBold(name, flags, 0);
  style.italic = (flags & gfxFontItalic) != 0 || contains(text, "Italic") || contains(text, "Oblique");
  style.fixedWidth = (flags & gfxFontFixedWidth) != 0 || contains(text, "Courier") || contains(text, "Mono");
  return style;
}
