/*
 * Compiles a PostScript calculator program into a flat array of code entries and evaluates it with
 * a one-entry result cache. build reads the domain and range, lets parseCode translate the tokens
 * that getToken cuts from the stream, and then runs the program once to fill the cache. transform
 * answers from that cache or calls evaluate, which pushes the inputs, runs exec and pops the
 * outputs. The code array does not change after construction, so evaluation can run outside the
 * lock; the cache is read and written by transform under it.
 */
#include "engine/content/function/PostScriptFunction.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/function/PostScriptFunctionStack.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/Stream.h"

namespace {

// Sorted for the binary search; the index is the operator number.
const char* const operatorNames[] = {
    "abs",   "add", "and",  "atan",  "bitshift", "ceiling", "copy",  "cos",  "cvi",      "cvr",
    "div",   "dup", "eq",   "exch",  "exp",      "false",   "floor", "ge",   "gt",       "idiv",
    "index", "le",  "ln",   "log",   "lt",       "mod",     "mul",   "ne",   "neg",      "not",
    "or",    "pop", "roll", "round", "sin",      "sqrt",    "sub",   "true", "truncate", "xor"};
// An index in the table is stored directly as the op value, so the names must keep both their
// sorted order and the order of the Operator enum.
const int operatorCount = (int)(sizeof(operatorNames) / sizeof(operatorNames[0]));

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isNumberChar(int c) { return isDigit(c) || c == '.' || c == '-'; }
bool isAlnum(int c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Decimal conversion of the leading valid part of a number token, without the C library's
// locale: an optional '-', digits, and after a '.' fraction digits. The mantissa is gathered
// exactly (up to 18 digits) and divided once, so common values convert exactly rounded.
double parseReal(const char* text) {
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  unsigned long long mantissa = 0;
  int digits = 0;
  int exponent = 0;  // decimal places to divide by (negative: zeros dropped from the integer)
  for (; isDigit(*p); ++p) {
    // Eighteen digits always fit in the 64-bit mantissa. Leading zeros are not counted, since
    // digits grows only once the mantissa is nonzero.
    if (digits < 18) {
      mantissa = mantissa * 10 + (unsigned)(*p - '0');
      if (mantissa) ++digits;
    } else {
      // A dropped integer digit still carries weight: a 20-digit integer ends with exponent -2 and
      // is multiplied by 100 below. Dropped fraction digits need no such correction.
      --exponent;
    }
  }
  if (*p == '.') {
    for (++p; isDigit(*p); ++p) {
      if (digits < 18) {
        mantissa = mantissa * 10 + (unsigned)(*p - '0');
        if (mantissa) ++digits;
        ++exponent;
      }
    }
  }
  // For "-12.50" the mantissa is 1250 and the exponent 2, giving 12.5 and then -12.5.
  double value = (double)mantissa;
  if (exponent > 0) {
    double scale = 1;
    for (int i = 0; i < exponent; ++i) scale *= 10;
    value /= scale;
  } else {
    for (int i = 0; i < -exponent; ++i) value *= 10;
  }
  return negative ? -value : value;
}

// An integer token, or false when it does not fit in 32 bits (it then runs as a real, as
// PostScript itself does with integers too large for its integer type).
bool parseInt(const char* text, int* out) {
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  long long value = 0;
  for (; isDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // Stopping here keeps value far from overflowing, however long the token is. The bound itself
    // is let through because -2147483648 is valid; the check after the sign rejects the positive
    // form.
    if (value > 0x80000000LL) return false;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFF || value < -0x80000000LL) return false;
  *out = (int)value;
  return true;
}

}  // namespace

// The null code and zero size let resizeCode make the first allocation, and let the destructor run
// on a function whose build failed early.
PostScriptFunction::PostScriptFunction() : code(nullptr), codeSize(0), ok(false) {}

PostScriptFunction::PostScriptFunction(PdfObject* streamObject, PdfDict* dict) : PostScriptFunction() {
  ok = build(streamObject, dict);
}

PostScriptFunction::~PostScriptFunction() { free(code); }

bool PostScriptFunction::build(PdfObject* streamObject, PdfDict* dict) {
  if (!init(dict)) return false;
  // Range is required because nothing else gives the number of outputs that evaluate has to pop.
  if (!hasRange) {
    reportError(errSyntaxError, -1, "Type 4 function is missing range");
    return false;
  }
  if (!streamObject->isStream()) {
    reportError(errSyntaxError, -1, "Type 4 function isn't a stream");
    return false;
  }
  Stream* stream = streamObject->getStream();
  stream->reset();
  ByteString* tok = getToken(stream);
  bool compiled = false;
  if (!tok || tok->compare("{") != 0) {
    reportError(errSyntaxError, -1, "Expected '{{' at start of PostScript function");
  } else {
    int codePtr = 0;
    // The opening brace is already consumed, so parseCode starts inside the program and stops at
    // the matching closing brace. Whatever follows it in the stream is not read.
    compiled = parseCode(stream, &codePtr, 0);
  }
  delete tok;
  stream->close();
  if (!compiled) return false;

  // The cache starts with the domain's lowest corner.
  double in[functionMaxInputs] = {0}, out[functionMaxOutputs] = {0};
  // A real result has to be stored here: the cache begins as all zeros and would otherwise answer
  // an all-zero input with zeros without running the program.
  for (int i = 0; i < m; ++i) in[i] = domain[i][0];
  evaluate(in, out);
  cache.store(in, m, out, n);
  return true;
}

// Returns a new string that the caller must delete, or null at the end of the stream.
ByteString* PostScriptFunction::getToken(Stream* stream) {
  int c;
  for (;;) {
    c = stream->readChar();
    if (c < 0) return nullptr;
    if (c == '%') {
      // A comment runs to the end of its line.
      while ((c = stream->readChar()) >= 0 && c != '\n' && c != '\r') {
      }
      if (c < 0) return nullptr;
      continue;
    }
    if (!isPdfWhiteSpace(c)) break;
  }
  ByteString* tok = new ByteString();
  tok->append((char)c);
  // Braces are tokens of their own and need no space around them. The loops below only peek at the
  // next character, so "dup}" yields "dup" and leaves the brace for the next call.
  if (c == '{' || c == '}') return tok;
  if (isNumberChar(c)) {
    while (isNumberChar(stream->peekChar())) tok->append((char)stream->readChar());
  } else {
    while (isAlnum(stream->peekChar())) tok->append((char)stream->readChar());
  }
  return tok;
}

void PostScriptFunction::resizeCode(int newSize) {
  // newSize is really an index that must become usable. Index 63 fits in 64 entries, while index
  // 64 makes the array grow to 128. Growing may move the array, so callers hold indices rather
  // than pointers into it.
  if (newSize < codeSize) return;
  // The code array grows by 64 entries at a time; the program's length bounds it.
  int size = codeSize;
  while (size <= newSize) size += 64;
  code = (CodeEntry*)memReallocArray(code, size, sizeof(CodeEntry));
  for (int i = codeSize; i < size; ++i) {
    // Unwritten entries get a kind that exec does not run: reaching one is reported and ends the
    // run.
    code[i].kind = codeBlockIndex;
    code[i].blockIndex = 0;
  }
  codeSize = size;
}

// Appends code at *codePtr until the closing brace of the current block and leaves *codePtr just
// past the block's opReturn. On false an error has been reported and the code must not be run.
bool PostScriptFunction::parseCode(Stream* stream, int* codePtr, int depth) {
  for (;;) {
    ByteString* tok = getToken(stream);
    if (!tok) {
      reportError(errSyntaxError, -1, "Unexpected end of PostScript function stream");
      return false;
    }
    const char* p = tok->data;
    if (isNumberChar(p[0])) {
      resizeCode(*codePtr);
      int value;
      // An integer too large for 32 bits falls through to the real branch, so 3000000000 is stored
      // as a real.
      if (!strchr(p, '.') && parseInt(p, &value)) {
        code[*codePtr].kind = codeInt;
        code[*codePtr].integer = value;
      } else {
        code[*codePtr].kind = codeReal;
        code[*codePtr].real = parseReal(p);
      }
      ++*codePtr;
      delete tok;
    } else if (!strcmp(p, "{")) {
      delete tok;
      // The program itself is depth 0, so the innermost block allowed is at depth 100, the same
      // limit that exec applies.
      if (depth >= maxBlockDepth) {
        reportError(errSyntaxError, -1, "PostScript function blocks nested too deeply");
        return false;
      }
      // Three entries are reserved ahead of the block: operator, start of the else block, and the
      // index to continue at. They are filled in later because the operator comes after its blocks
      // in the text. For "{ 1 } { 2 } ifelse" at index 0, the first block takes 3 and 4, the
      // second 5 and 6, so entry 1 holds 5 and entry 2 holds 7.
      int opPtr = *codePtr;
      *codePtr += 3;
      resizeCode(opPtr + 2);
      if (!parseCode(stream, codePtr, depth + 1)) return false;
      int elsePtr = -1;
      tok = getToken(stream);
      if (tok && !strcmp(tok->data, "{")) {
        delete tok;
        elsePtr = *codePtr;
        if (!parseCode(stream, codePtr, depth + 1)) return false;
        tok = getToken(stream);
      }
      if (tok && !strcmp(tok->data, "if")) {
        delete tok;
        if (elsePtr >= 0) {
          reportError(errSyntaxError, -1, "Got 'if' operator with two blocks in PostScript function");
          return false;
        }
        code[opPtr].kind = codeOperator;
        code[opPtr].op = opIf;
        code[opPtr + 2].kind = codeBlockIndex;
        code[opPtr + 2].blockIndex = *codePtr;
      } else if (tok && !strcmp(tok->data, "ifelse")) {
        delete tok;
        if (elsePtr < 0) {
          reportError(errSyntaxError, -1, "Got 'ifelse' operator with one block in PostScript function");
          return false;
        }
        code[opPtr].kind = codeOperator;
        code[opPtr].op = opIfelse;
        code[opPtr + 1].kind = codeBlockIndex;
        code[opPtr + 1].blockIndex = elsePtr;
        code[opPtr + 2].kind = codeBlockIndex;
        code[opPtr + 2].blockIndex = *codePtr;
      } else {
        delete tok;
        reportError(errSyntaxError, -1, "Expected if/ifelse operator in PostScript function");
        return false;
      }
    } else if (!strcmp(p, "}")) {
      delete tok;
      resizeCode(*codePtr);
      // Every block ends in its own opReturn, which is how exec knows to come back to the level
      // that entered it.
      code[*codePtr].kind = codeOperator;
      code[*codePtr].op = opReturn;
      ++*codePtr;
      return true;
    } else {
      // Both bounds start outside the table. A match sets them equal; a miss leaves them one
      // apart. "add" probes 19, 9, 4 and then 1, which is opAdd.
      int a = -1;
      int b = operatorCount;
      // Invariant: operatorNames[a] < tok < operatorNames[b].
      while (b - a > 1) {
        int mid = (a + b) / 2;
        int cmp = tok->compare(operatorNames[mid]);
        if (cmp > 0) {
          a = mid;
        } else if (cmp < 0) {
          b = mid;
        } else {
          a = b = mid;
        }
      }
      if (a != b) {
        reportError(errSyntaxError, -1, "Unknown operator '{0:t}' in PostScript function", tok);
        delete tok;
        return false;
      }
      delete tok;
      resizeCode(*codePtr);
      code[*codePtr].kind = codeOperator;
      code[*codePtr].op = a;
      ++*codePtr;
    }
  }
}

Function* PostScriptFunction::copy() {
  PostScriptFunction* other = new PostScriptFunction();
  copyBaseTo(other);
  if (codeSize > 0) {
    other->code = (CodeEntry*)memAllocArray(codeSize, sizeof(CodeEntry));
    // A plain memory copy is enough because blocks refer to each other by index, not by address.
    memcpy(other->code, code, (size_t)codeSize * sizeof(CodeEntry));
  }
  other->codeSize = codeSize;
  other->cache = cache;
  other->ok = ok;
  return other;
}

void PostScriptFunction::transform(const double* in, double* out) {
  {
    // The guard covers only the lookup. evaluate runs unlocked on its own stack, so two threads
    // may compute the same input, and the later store replaces the earlier one.
    RefCountLockGuard guard;
    if (cache.lookup(in, m, out, n)) return;
  }
  evaluate(in, out);
  RefCountLockGuard guard;
  cache.store(in, m, out, n);
}

void PostScriptFunction::evaluate(const double* in, double* out) {
  PostScriptFunctionStack stack;
  // Inputs go in as reals, so the program starts with real arithmetic even when an input is a
  // whole number.
  for (int i = 0; i < m; ++i) stack.pushReal(in[i]);
  exec(&stack, 0, 0);
  // The last output is on top of the stack, so the results are popped from the last to the first.
  for (int i = n - 1; i >= 0; --i) {
    double v = stack.popNum();
    // Not a number counts as below the range: the outputs always lie inside it.
    if (!(v >= range[i][0]))
      v = range[i][0];
    else if (v > range[i][1])
      v = range[i][1];
    out[i] = v;
  }
}
