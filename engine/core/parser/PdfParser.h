#pragma once
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/ParseBudget.h"

class BaseStream;
class CrossRefTable;
struct DecryptKey;
class PdfLexer;
class Stream;

// Nesting of arrays and dictionaries deeper than this is not parsed: the opening tokens come
// back as cmd objects. Object fetches use the same bound for their own nesting.
const int maxObjectRecursion = 500;

// Turns the lexer's tokens into objects: numbers, strings, names, arrays, dictionaries,
// references and (when allowed) streams. Decrypts strings and stream data when a file key is
// given. A parser lives for one object, or for the objects of one object stream.
class PdfParser {
public:
  // Takes the lexer and reads the first two tokens.
  PdfParser(CrossRefTable* xref, PdfLexer* lexer, bool allowStreams);
  // The same over a lexer that the caller keeps (and that outlives the parser).
  PdfParser(CrossRefTable* xref, PdfLexer& lexer, bool allowStreams);
  ~PdfParser();
  PdfParser(const PdfParser&) = delete;
  PdfParser& operator=(const PdfParser&) = delete;

  // Parses one object into out. simpleOnly leaves "[" and "<<" as they are. fileKey is null
  // for unencrypted reading; num and gen name the object whose strings and streams are
  // decrypted.
  PdfObject* getObject(PdfObject* out, bool simpleOnly = false, const DecryptKey* fileKey = nullptr,
                       int num = 0, int gen = 0, int recursion = 0);

  // The budget the objects built are charged to: the parser's own (the table's limit) unless
  // a caller shares one between parsers, as an object stream does for all its objects. An
  // object that would pass it comes back as an over-budget error, reported with num.
  void setBudget(ParseBudget* shared) { budget = shared ? shared : &ownBudget; }
  ParseBudget* getBudget() { return budget; }

  PdfLexer* getLexer() { return lexer; }
  // The stream the lexer reads, or null after the last.
  Stream* getStream();
  // Position of the lexer in its stream (past the two look-ahead tokens).
  int getPos();

private:
  CrossRefTable* xref;
  PdfLexer* lexer;
  bool ownsLexer;
  bool allowStreams;
  PdfObject lookahead1;
  PdfObject lookahead2;
  int inlineImageState;  // 0 normally; counts the tokens after the keyword ID of an inline image
  ParseBudget ownBudget;
  ParseBudget* budget;

  PdfObject* overBudget(PdfObject* out, int num);

  void advance();
  // The stream object after a dictionary and the keyword "stream"; null when it cannot be
  // made. Takes the dictionary object.
  Stream* buildStream(PdfObject* dict, const DecryptKey* fileKey, int num, int gen, int recursion);
  bool endstreamFollows(Stream* stream, int position);
  int findDataEnd(BaseStream* base, int start);
  void decryptString(PdfObject* string, const DecryptKey* fileKey, int num, int gen);
  void decryptStrings(PdfObject* obj, const DecryptKey* fileKey, int num, int gen, int recursion);
  bool storedInClear(PdfDict* dict, int recursion);
  Stream* decryptStream(Stream* data, const DecryptKey* fileKey, int num, int gen);
};
