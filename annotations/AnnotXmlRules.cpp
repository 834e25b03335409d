#include "annotations/AnnotXmlRules.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

namespace kv::annot {

namespace {

bool isBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Whether the text at s starts with word (lower case ASCII), letter case ignored.
bool startsWithWord(const wchar_t* s, const char* word) {
  for (; *word; ++s, ++word) {
    const wchar_t c = *s >= L'A' && *s <= L'Z' ? (wchar_t)(*s - L'A' + L'a') : *s;
    if (c != (wchar_t)*word) return false;
  }
  return true;
}

// A decimal real number at *p as a number reader takes it (blanks, sign, digits, point,
// exponent; also "inf" and "nan", which callers refuse); *p moves past it. False when none
// starts there. Only the first 40 significant digits are kept: a megabyte of digits costs no
// more than a short number and gives the same value.
bool readReal(const wchar_t** p, double* out) {
  const wchar_t* s = *p;
  while (isBlank(*s)) ++s;
  bool negative = false;
  if (*s == L'+' || *s == L'-') negative = *s++ == L'-';
  std::string mantissa;
  long long shift = 0;  // powers of ten the kept digits stand below the number
  bool digits = false;
  for (; isDigit(*s); ++s) {
    digits = true;
    if (mantissa.empty() && *s == L'0') continue;
    if (mantissa.size() < 40)
      mantissa += (char)*s;
    else
      ++shift;
  }
  if (*s == L'.' && (digits || isDigit(s[1]))) {
    for (++s; isDigit(*s); ++s) {
      digits = true;
      if (mantissa.empty() && *s == L'0') {
        --shift;
        continue;
      }
      if (mantissa.size() < 40) {
        mantissa += (char)*s;
        --shift;
      }
    }
  }
  if (!digits) {
    if (startsWithWord(s, "inf") || startsWithWord(s, "nan")) {
      *out = startsWithWord(s, "nan") ? NAN : negative ? -HUGE_VAL : HUGE_VAL;
      *p = s + 3;
      return true;
    }
    return false;
  }
  long long exponent = 0;
  if (*s == L'e' || *s == L'E') {
    const wchar_t* e = s + 1;
    bool negativeExponent = false;
    if (*e == L'+' || *e == L'-') negativeExponent = *e++ == L'-';
    if (isDigit(*e)) {
      for (; isDigit(*e); ++e)
        if (exponent < 100000) exponent = exponent * 10 + (*e - L'0');
      if (negativeExponent) exponent = -exponent;
      s = e;
    }
  }
  *p = s;
  if (mantissa.empty()) {
    *out = negative ? -0.0 : 0.0;
    return true;
  }
  // Beyond these every double is an infinity or a zero: the exponent's text stays short.
  exponent = std::clamp<long long>(exponent + shift, -100000, 100000);
  const std::string text = (negative ? "-" : "") + mantissa + "e" + std::to_string(exponent);
  *out = std::strtod(text.c_str(), nullptr);
  return true;
}

// A decimal integer at *p (blanks, sign, digits), held to the 64-bit range; *p moves past it.
bool readInteger(const wchar_t** p, long long* out) {
  const wchar_t* s = *p;
  while (isBlank(*s)) ++s;
  bool negative = false;
  if (*s == L'+' || *s == L'-') negative = *s++ == L'-';
  if (!isDigit(*s)) return false;
  const unsigned long long cap = 1ULL << 63;
  unsigned long long value = 0;
  for (; isDigit(*s); ++s) {
    const unsigned d = (unsigned)(*s - L'0');
    value = value > (cap - d) / 10 ? cap : value * 10 + d;
  }
  if (negative)
    *out = value >= cap ? LLONG_MIN : -(long long)value;
  else
    *out = value >= cap ? LLONG_MAX : (long long)value;
  *p = s;
  return true;
}

std::wstring format(const wchar_t* pattern, ...) {
  wchar_t buffer[128];
  va_list args;
  va_start(args, pattern);
  const int n = vswprintf(buffer, sizeof buffer / sizeof buffer[0], pattern, args);
  va_end(args);
  return n < 0 ? std::wstring() : std::wstring(buffer, (size_t)n);
}

}  // namespace

std::wstring BBoxAttribute(const double* box) {
  std::wstring text;
  for (int i = 0; i < 4; ++i) {
    // The largest double takes 309 digits before the point; NaN and infinities write as the C
    // library's words, which read back as no box.
    char part[400];
    const int n = std::snprintf(part, sizeof part, "%.3f", box[i]);
    if (i) text += L',';
    for (int k = 0; k < n && k < (int)sizeof part - 1; ++k) text += (wchar_t)part[k];
  }
  return text;
}

bool ParseBBoxAttribute(const wchar_t* text, double* box) {
  if (!text) return false;
  double values[4];
  const wchar_t* p = text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (*p != L',') return false;
      ++p;
    }
    double v;
    if (!readReal(&p, &v)) return false;
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    values[i] = (double)(float)v;
  }
  for (int i = 0; i < 4; ++i) box[i] = values[i];
  return true;
}

std::wstring ColorAttribute(int32_t color) {
  const uint32_t c = (uint32_t)color;
  return format(L"%d,%d,%d", (int)(c & 0xFF), (int)((c >> 8) & 0xFF), (int)((c >> 16) & 0xFF));
}

std::wstring FillColorAttribute(int32_t fillColor) {
  return fillColor == -1 ? std::wstring(L"-1,-1,-1") : ColorAttribute(fillColor);
}

bool ParseIntTriple(const wchar_t* text, int* values) {
  if (!text) return false;
  const wchar_t* p = text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*p != L',') return false;
      ++p;
    }
    long long v;
    if (!readInteger(&p, &v)) return false;
    values[i] = (int)std::clamp<long long>(v, INT_MIN, INT_MAX);
  }
  return true;
}

int32_t ColorFromAttribute(const wchar_t* text, int32_t current) {
  int v[3];
  if (!text || !*text || !ParseIntTriple(text, v)) return current;
  return (int32_t)((uint32_t)(v[0] & 0xFF) | (uint32_t)(v[1] & 0xFF) << 8 | (uint32_t)(v[2] & 0xFF) << 16);
}

int32_t FillColorFromAttribute(const wchar_t* text) {
  int v[3];
  if (!text || !ParseIntTriple(text, v)) return -1;
  for (int i = 0; i < 3; ++i)
    if (v[i] < 0 || v[i] > 255) return -1;
  return (int32_t)(v[0] | v[1] << 8 | v[2] << 16);
}

std::wstring TimeAttribute(int64_t time) { return format(L"%lld", (long long)time); }

int64_t ParseTimeAttribute(const wchar_t* text) {
  if (!text) return 0;
  long long v = 0;
  return readInteger(&text, &v) ? v : 0;
}

int WholeNumber(double v) {
  if (std::isnan(v)) return 0;
  if (v >= (double)INT_MAX) return INT_MAX;
  if (v <= (double)INT_MIN) return INT_MIN;
  return (int)v;
}

double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace kv::annot
