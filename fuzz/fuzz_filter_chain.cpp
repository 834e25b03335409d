// Filter chains built from a stream dictionary: the input is "dictionary entries" text up to a
// newline, then the raw data. Entries: Filter names (a list makes an array), and DecodeParms
// integers for the predictor, early change and colour transform.
#include <string>
#include <vector>

#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "fuzz/FuzzStreamReader.h"

namespace {
void setInt(PdfObject* dict, const char* key, int value) {
  PdfObject v;
  v.makeInt(value);
  dict->getDict()->set(key, &v);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* end = (const uint8_t*)memchr(data, '\n', size < 400 ? size : 400);
  if (!end) return 0;
  std::string head((const char*)data, end - data);
  std::vector<std::string> words;
  std::vector<int> numbers;
  for (size_t i = 0; i < head.size();) {
    size_t j = head.find(' ', i);
    if (j == std::string::npos) j = head.size();
    std::string w = head.substr(i, j - i);
    if (!w.empty() && (isdigit((unsigned char)w[0]) || w[0] == '-'))
      numbers.push_back(atoi(w.c_str()));
    else if (!w.empty())
      words.push_back(w);
    i = j + 1;
  }
  PdfObject dict;
  dict.makeDict(nullptr);
  PdfObject parms;
  parms.makeDict(nullptr);
  static const char* keys[] = {"Predictor",        "Columns",     "Colors",
                               "BitsPerComponent", "EarlyChange", "ColorTransform"};
  for (size_t i = 0; i < numbers.size() && i < 6; ++i) setInt(&parms, keys[i], numbers[i]);
  if (words.size() == 1) {
    PdfObject name;
    name.makeName(words[0].c_str());
    dict.getDict()->set("Filter", &name);
    dict.getDict()->set("DecodeParms", &parms);
  } else {
    PdfObject filters, parmsArray;
    filters.makeArray(nullptr);
    parmsArray.makeArray(nullptr);
    // Up to 64 names: enough to pass the bound on chain length.
    for (size_t i = 0; i < words.size() && i < 64; ++i) {
      PdfObject name;
      name.makeName(words[i].c_str());
      filters.getArray()->add(&name);
      PdfObject p;
      parms.copyTo(&p);
      if (i + 1 < words.size())
        parmsArray.getArray()->add(&p);  // one short: the last gets defaults
      else
        p.release();
    }
    dict.getDict()->set("Filter", &filters);
    dict.getDict()->set("DecodeParms", &parmsArray);
    parms.release();
  }
  size_t offset = end - data + 1;
  Stream* base = fuzzMemStream(data + offset, size - offset);
  Stream* chain = base->applyFilters(dict.getDict(), 0);
  fuzzDrain(chain, (unsigned)size);
  delete chain;
  dict.release();
  return 0;
}
