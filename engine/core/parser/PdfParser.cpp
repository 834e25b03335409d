#include "engine/core/parser/PdfParser.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

#include "engine/core/stream/BaseStream.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfNameText.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/stream/Stream.h"

#include "engine/core/security/DecryptStream.h"

namespace {

// How far after the data the keyword "endstream" is looked for.
const int endstreamWindow = 100;
// Lines of the endstream search.
const int searchLineSize = 128;

bool containsBytes(const char* line, int n, const char* key, int* at) {
  int k = (int)strlen(key);
  for (int i = 0; i + k <= n; ++i) {
    if (memcmp(line + i, key, (size_t)k) == 0) {
      *at = i;
      return true;
    }
  }
  return false;
}

// The keys of a dictionary being parsed. Small dictionaries are searched as they are; a large
// one gets a hash set, so that parsing it costs linear time, not a search per key.
class ParsedKeys {
public:
  bool contains(PdfDict* dict, const char* key) {
    if (!indexed) {
      if (dict->getLength() < indexFrom) {
        // The keys come from the lexer, which gives every name with a shared text that text:
        // a shared key can only repeat as the same pointer, and only keys of their own need
        // their bytes compared.
        bool shared = isSharedNameText(key);
        for (int i = 0; i < dict->getLength(); ++i) {
          const char* k = dict->getKey(i);
          if (k == key || (!shared && k[0] == key[0] && strcmp(k, key) == 0)) return true;
        }
        return false;
      }
      for (int i = 0; i < dict->getLength(); ++i) set.insert(dict->getKey(i));
      indexed = true;
    }
    return set.count(key) != 0;
  }
  // The dictionary owns the key text and keeps it as long as the set is used.
  void added(const char* key) {
    if (indexed) set.insert(key);
  }

private:
  static const int indexFrom = 32;
  bool indexed = false;
  std::unordered_set<std::string_view> set;
};

}  // namespace

namespace {

long long budgetOf(CrossRefTable* xref) {
  return xref ? xref->objectBudget : CrossRefTable::defaultObjectBudget;
}

// What a token that the parser hands over holds beside its own 16 bytes.
long long heldBytes(const PdfObject& obj) {
  if (obj.isString()) return (long long)sizeof(ByteString) + (obj.getString() ? obj.getString()->length : 0);
  if (obj.isName()) return (long long)strlen(obj.getName()) + 1;
  return 0;
}

void releaseArray(PdfArray* array) {
  PdfObject holder;
  holder.type = pdfArray;
  holder.array = array;
  holder.release();
}

}  // namespace

PdfParser::PdfParser(CrossRefTable* xrefIn, PdfLexer* lexerIn, bool allowStreamsIn)
    : xref(xrefIn),
      lexer(lexerIn),
      ownsLexer(true),
      allowStreams(allowStreamsIn),
      inlineImageState(0),
      ownBudget(budgetOf(xrefIn)),
      budget(&ownBudget) {
  lexer->getToken(&lookahead1);
  lexer->getToken(&lookahead2);
}

PdfParser::PdfParser(CrossRefTable* xrefIn, PdfLexer& lexerIn, bool allowStreamsIn)
    : xref(xrefIn),
      lexer(&lexerIn),
      ownsLexer(false),
      allowStreams(allowStreamsIn),
      inlineImageState(0),
      ownBudget(budgetOf(xrefIn)),
      budget(&ownBudget) {
  lexer->getToken(&lookahead1);
  lexer->getToken(&lookahead2);
}

PdfParser::~PdfParser() {
  lookahead1.release();
  lookahead2.release();
  if (ownsLexer) delete lexer;
}

Stream* PdfParser::getStream() { return lexer->getStream(); }

int PdfParser::getPos() { return lexer->getPos(); }

PdfObject* PdfParser::overBudget(PdfObject* out, int num) {
  if (budget->firstReport()) {
    reportError(errSyntaxError, getPos(),
                "Object {0:d} needs more than the document's budget of {1:d} MB for one object", num,
                (int)(budget->getLimit() >> 20));
  }
  return out->makeOverBudget();
}

void PdfParser::advance() {
  if (inlineImageState > 0) {
    inlineImageState = inlineImageState == 1 ? 2 : 0;
  } else if (lookahead2.isCommand("ID")) {
    lexer->nextByte();  // the white space after ID
    inlineImageState = 1;
  }
  lookahead1.release();
  lookahead1 = lookahead2;
  lookahead2.type = pdfNone;
  if (inlineImageState > 0)
    lookahead2.makeNull();
  else
    lexer->getToken(&lookahead2);
}

PdfObject* PdfParser::getObject(PdfObject* out, bool simpleOnly, const DecryptKey* fileKey, int num, int gen,
                                int recursion) {
  if (inlineImageState == 2) {
    lookahead1.release();
    lookahead2.release();
    lexer->getToken(&lookahead1);
    lexer->getToken(&lookahead2);
    inlineImageState = 0;
  }

  if (!simpleOnly && recursion < maxObjectRecursion) {
    if (lookahead1.isCommand("[")) {
      advance();
      // The first items wait here: an array that ends within them is made at its own size.
      PdfObject first[PdfArray::inlineCapacity];
      int firstCount = 0;
      PdfArray* array = nullptr;
      bool overflowReported = false;
      bool over = !budget->charge((long long)sizeof(PdfArray) +
                                  PdfArray::inlineCapacity * (long long)sizeof(PdfObject));
      while (!over && !lookahead1.isCommand("]")) {
        if (lookahead1.isEof()) {
          reportError(errSyntaxError, getPos(), "End of file inside array");
          break;
        }
        PdfObject item;
        getObject(&item, false, fileKey, num, gen, recursion + 1);
        // Items are charged as they are kept; the items past the array's own cap are not kept,
        // but parsing them takes as long, so they are charged all the same.
        if (item.isOverBudget() || !budget->charge((long long)sizeof(PdfObject))) {
          item.release();
          over = true;
          break;
        }
        if (!array && firstCount < PdfArray::inlineCapacity) {
          first[firstCount++] = item;
          continue;
        }
        if (!array) {
          array = new PdfArray(xref);
          for (int i = 0; i < firstCount; ++i) array->add(&first[i]);
        }
        if (array->getLength() < PdfArray::maxParsedLength) {
          array->add(&item);
        } else {
          // The rest is still parsed, to find where the array ends, but not kept.
          if (!overflowReported) {
            reportError(errSyntaxError, getPos(), "Too many items in array");
            overflowReported = true;
          }
          item.release();
        }
      }
      if (over) {
        for (int i = 0; i < firstCount; ++i) first[i].release();
        if (array) releaseArray(array);
        return overBudget(out, num);
      }
      if (!array) {
        array = PdfArray::makeSized(xref, firstCount);
        for (int i = 0; i < firstCount; ++i) array->add(&first[i]);
      }
      out->type = pdfArray;
      out->array = array;
      if (lookahead1.isCommand("]")) advance();
      return out;
    }
    if (lookahead1.isCommand("<<")) {
      advance();
      out->makeDict(xref);
      ParsedKeys keys;
      bool overflowReported = false;
      bool over = !budget->charge((long long)sizeof(PdfDict));
      bool badKeyReported = false;
      while (!over && !lookahead1.isCommand(">>") && !lookahead1.isEof()) {
        if (!lookahead1.isName()) {
          // Once a dictionary: past the nesting bound every "<<" comes here as a keyword, and a
          // report for each of millions would cost more than the parse.
          if (!badKeyReported) reportError(errSyntaxError, getPos(), "Dictionary key must be a name object");
          badKeyReported = true;
          advance();
          continue;
        }
        // The key takes over the name token's text.
        char* key = lookahead1.name;
        lookahead1.type = pdfNone;
        advance();
        if (lookahead1.isEof() || lookahead1.isError()) {
          freeNameText(key);
          break;
        }
        // The strings of a dictionary are decrypted once the whole dictionary is known (below).
        PdfObject value;
        getObject(&value, false, nullptr, num, gen, recursion + 1);
        if (value.isOverBudget() ||
            !budget->charge((long long)sizeof(PdfDictEntry) + (long long)strlen(key) + 1)) {
          freeNameText(key);
          value.release();
          over = true;
          break;
        }
        PdfDict* dict = out->getDict();
        if (keys.contains(dict, key)) {
          dict->add(key, &value);  // a repeated key replaces the earlier value
        } else if (dict->getLength() < PdfDict::maxParsedLength) {
          keys.added(key);
          dict->addNew(key, &value);
        } else {
          if (!overflowReported) {
            reportError(errSyntaxError, getPos(), "Too many entries in dictionary");
            overflowReported = true;
          }
          freeNameText(key);
          value.release();
        }
      }
      if (over) {
        out->release();
        return overBudget(out, num);
      }
      if (lookahead1.isEof()) reportError(errSyntaxError, getPos(), "End of file inside dictionary");
      bool isStream = allowStreams && lookahead2.isCommand("stream");
      // A cross-reference stream is stored in the clear, its dictionary included.
      if (fileKey && !(isStream && out->getDict()->hasType("XRef"))) {
        decryptStrings(out, fileKey, num, gen, recursion);
      }
      if (isStream) {
        Stream* stream = buildStream(out, fileKey, num, gen, recursion);
        if (stream)
          out->makeStream(stream);
        else
          out->makeError();
      } else {
        advance();
      }
      return out;
    }
  }

  if (lookahead1.isInt()) {
    int first = lookahead1.getInt();
    advance();
    if (lookahead1.isInt() && lookahead2.isCommand("R")) {
      if (xref) xref->noteReference(first, lookahead1.getInt());
      out->makeRef(first, lookahead1.getInt());
      advance();
      advance();
    } else {
      out->makeInt(first);
    }
    return out;
  }

  // Every other token is handed over as it is.
  if (!budget->charge(heldBytes(lookahead1))) {
    advance();
    return overBudget(out, num);
  }
  *out = lookahead1;
  lookahead1.type = pdfNone;
  if (out->isString() && fileKey) decryptString(out, fileKey, num, gen);
  advance();
  return out;
}

Stream* PdfParser::buildStream(PdfObject* dict, const DecryptKey* fileKey, int num, int gen, int recursion) {
  Stream* source = lexer->getStream();
  if (!source) {
    dict->release();
    return nullptr;
  }
  // The data starts after the end of the line that holds the keyword.
  for (;;) {
    int c = lexer->nextByte();
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      if (lexer->peekByte() == '\n') lexer->nextByte();
      break;
    }
  }
  source = lexer->getStream();
  BaseStream* base = source ? source->getBaseStream() : nullptr;
  if (!base) {
    dict->release();
    return nullptr;
  }
  int start = source->getPos();

  long long length = -1;
  int end;
  if (xref && xref->findStreamEnd(start, &end)) {
    length = (long long)end - start;
  } else {
    PdfObject len;
    // A Length that leads back to this object (or a loop of them) ends in the table's bound on
    // nested fetches and comes back null: it then counts as bad.
    dict->getDict()->lookup("Length", &len, recursion + 1);
    if (len.isInt() && len.getInt() >= 0) length = len.getInt();
    len.release();
    if (length < 0) {
      reportError(errSyntaxError, getPos(), "Bad 'Length' attribute in stream");
      length = 100;
    }
  }
  if (length > 0x7FFFFFFF - (long long)start) length = 0x7FFFFFFF - (long long)start;

  // A remote document fetches the data (and the keyword after it) in as few requests as it can.
  if (source->getStreamKind() == streamKindHttp && length > 0) {
    CachedBlockStream* remote = dynamic_cast<CachedBlockStream*>(base);
    long long last = start + length + 16;
    if (remote) remote->prefetchRange(start, last > 0x7FFFFFFF ? 0x7FFFFFFF : (int)last);
  }

  if (!endstreamFollows(source, start + (int)length)) {
    reportError(errSyntaxError, getPos(), "Missing 'endstream'");
    length = findDataEnd(base, start) - start;
    if (length < 0) length = 0;
  }

  BaseStream* data = base->makeSubStream(start, true, (int)length, dict);
  if (!data) {
    dict->release();
    return nullptr;
  }

  // Leave the lexer after the data, ready for whatever follows the stream.
  source->setPos(start + (int)length);
  lookahead1.release();
  lookahead2.release();
  lexer->getToken(&lookahead1);
  if (lookahead1.isCommand("endstream")) {
    lookahead1.release();
    lexer->getToken(&lookahead1);
  }
  lexer->getToken(&lookahead2);

  Stream* stream = data;
  if (fileKey && !storedInClear(data->getDictionary(), recursion + 1)) {
    stream = decryptStream(stream, fileKey, num, gen);
  }
  return stream->applyFilters(data->getDictionary(), recursion);
}

// Whether "endstream" follows the data end after white space, within a short window.
bool PdfParser::endstreamFollows(Stream* stream, int position) {
  stream->setPos(position);
  int c = -1;
  int seen = 0;
  while (seen < endstreamWindow) {
    c = stream->readChar();
    ++seen;
    if (c < 0 || !isPdfWhiteSpace(c)) break;
  }
  if (c != 'e') return false;
  static const char rest[] = "ndstream";
  for (int i = 0; rest[i]; ++i) {
    if (stream->readChar() != (unsigned char)rest[i]) return false;
  }
  return true;
}

// Where the data of a stream with a wrong Length ends: the start of the first line that holds
// "endstream", " obj" or "endobj" (or the "endstream" inside such a line), else the end of
// the data.
int PdfParser::findDataEnd(BaseStream* base, int start) {
  BaseStream* scan = base->makeSubStream(start, false, 0, nullptr);
  if (!scan) return start;
  scan->reset();
  char line[searchLineSize];
  int result = -1;
  while (result < 0) {
    int lineStart = scan->getPos();
    int n = 0;
    int c = scan->readChar();
    if (c < 0) {
      result = lineStart;
      break;
    }
    while (c >= 0) {
      if (c == '\n') break;
      if (c == '\r') {
        if (scan->peekChar() == '\n') scan->readChar();
        break;
      }
      line[n++] = (char)c;
      if (n == searchLineSize - 1) break;
      c = scan->readChar();
    }
    int at;
    if (containsBytes(line, n, "endstream", &at)) {
      result = lineStart + at;
    } else if (containsBytes(line, n, " obj", &at) || containsBytes(line, n, "endobj", &at)) {
      result = lineStart;
    }
  }
  delete scan;
  return result;
}

// Decrypts every string inside a dictionary or array (not through references).
void PdfParser::decryptStrings(PdfObject* obj, const DecryptKey* fileKey, int num, int gen, int recursion) {
  if (recursion >= maxObjectRecursion) return;
  if (obj->isString()) {
    decryptString(obj, fileKey, num, gen);
  } else if (obj->isArray()) {
    PdfArray* array = obj->getArray();
    for (int i = 0; i < array->getLength(); ++i) {
      decryptStrings(&array->items[i], fileKey, num, gen, recursion + 1);
    }
  } else if (obj->isDict()) {
    PdfDict* dict = obj->getDict();
    for (int i = 0; i < dict->getLength(); ++i) {
      decryptStrings(&dict->entries[i].value, fileKey, num, gen, recursion + 1);
    }
  }
}

void PdfParser::decryptString(PdfObject* string, const DecryptKey* fileKey, int num, int gen) {
  ByteString* bytes = string->getString();
  MemStream* mem = new MemStream(bytes->data, 0, bytes->length, nullptr);
  DecryptStream* decrypt = new DecryptStream(mem, *fileKey, num, gen);
  decrypt->reset();
  ByteString* plain = new ByteString();
  char buffer[4096];
  int n;
  while ((n = decrypt->readBlock(buffer, (int)sizeof(buffer))) > 0) plain->append(buffer, n);
  delete decrypt;
  string->release();
  string->makeString(plain);
}

// Streams that an encrypted document keeps unencrypted (cross-reference streams, metadata
// the document leaves in the clear, identity crypt filters).
bool PdfParser::storedInClear(PdfDict* dict, int recursion) {
  return DecryptStream::isStoredInClear(dict, xref ? xref->encryptMetadata : true, recursion);
}

Stream* PdfParser::decryptStream(Stream* data, const DecryptKey* fileKey, int num, int gen) {
  return new DecryptStream(data, *fileKey, num, gen);
}
