/*
 * Reads single settings out of a dictionary object. The integer, boolean and array readers fetch
 * through Entry, which leaves a null object when nothing can be looked up, so their type test
 * fails and the default results. The colour and subtitle alpha readers build on these. Each
 * fetched object is released before its reader returns.
 */
#include "book/setup/PlayerSettings.h"

#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"

namespace kv::book {

namespace {

// The entry, references resolved, into out (a null object when there is none).
void Entry(const PdfObject& settings, const char* key, PdfObject* out) {
  out->makeNull();
  if (settings.isDict() && key) settings.lookupInDict(key, out);
}

}  // namespace

int PlayerSettingInt(const PdfObject& settings, const char* key, int defaultValue) {
  PdfObject value;
  Entry(settings, key, &value);
  const int result = value.isInt() ? value.getInt() : defaultValue;
  value.release();
  return result;
}

int PlayerCheckOnClick(const PdfObject& settings) {
  PdfObject value;
  Entry(settings, "QA.CheckOnClick", &value);
  const int result = value.isBool() ? (value.getBool() ? 1 : 0) : -1;
  value.release();
  return result;
}

int PlayerSettingIntArray(const PdfObject& settings, const char* key, int* values) {
  PdfObject value;
  Entry(settings, key, &value);
  int result = 0;
  if (value.isArray()) {
    PdfArray* array = value.getArray();
    if (!values) {
      result = array->getLength();
    } else {
      for (int i = 0; i < array->getLength() && i < 3; ++i) {
        PdfObject item;
        array->get(i, &item);
        if (item.isInt()) {
          values[i] = item.getInt();
          ++result;
        }
        item.release();
      }
    }
  }
  value.release();
  return result;
}

int PlayerSettingColor(const PdfObject& settings, const char* key) {
  // The length is asked first because the storing call stops after three items and would accept a
  // longer array; the second call then proves that all three are integers.
  if (PlayerSettingIntArray(settings, key, nullptr) != 3) return -1;
  int rgb[3] = {0, 0, 0};
  if (PlayerSettingIntArray(settings, key, rgb) != 3) return -1;
  // Red goes lowest: 255, 128, 0 becomes 0x000080FF.
  return (rgb[0] & 0xFF) | (rgb[1] & 0xFF) << 8 | (rgb[2] & 0xFF) << 16;
}

int PlayerSubtitleAlpha(const PdfObject& settings) {
  const int alpha = PlayerSettingInt(settings, "Subtitle.Highlight.Alpha", -1);
  return alpha >= 0 && alpha <= 100 ? alpha : 80;
}

}  // namespace kv::book
