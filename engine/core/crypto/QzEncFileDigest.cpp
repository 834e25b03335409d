// File digests: skin pictures are accepted only under a name that is the digest of their
// own contents.
#include "engine/core/crypto/QzEncLib.h"

#include <cstdio>
#include <cwchar>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/crypto/Md5.h"
#include "platform/os/File.h"

int QzEncFileDigest(const wchar_t* path, char* output) {
  if (!path) return -1;
  ByteString* utf8 = wideToUtf8(path);
  int error = 0;
  FILE* file = osOpenFile(utf8->data, "rb", &error);
  delete utf8;
  if (!file) return -1;

  // The same digest as QzEncMd5Rounds5 over the whole contents, but streamed: the file is
  // never held in memory whole, whatever its size.
  Md5Context context;
  QzEncMd5Init(&context);
  uint8_t chunk[16384];
  uint64_t total = 0;
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    QzEncMd5Update(&context, chunk, unsigned(n));
    total += n;
  }
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError || total == 0) return -2;

  uint8_t digest[16];
  QzEncMd5Final(digest, &context);
  for (int i = 0; i < 5; ++i) md5Digest(digest, 16, digest);

  static const char digits[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    output[2 * i] = digits[digest[i] >> 4];
    output[2 * i + 1] = digits[digest[i] & 15];
  }
  output[32] = '\0';
  return 0;
}

bool QzEncCheckFileDigestName(const wchar_t* path) {
  char digest[33];
  if (!path || QzEncFileDigest(path, digest) != 0) return false;

  // The name is examined in its wide form: a digest is plain ASCII, so converting to a
  // code page first could only add lossy look-alike matches and a length limit.
  const size_t length = std::wcslen(path);
  const wchar_t* base = nullptr;
  for (const wchar_t* p = path + length; p > path; --p) {
    if (p[-1] == L'/') {
      base = p;
      break;
    }
  }
  if (!base) {
    for (const wchar_t* p = path + length; p > path; --p) {
      if (p[-1] == L'\\') {
        base = p;
        break;
      }
    }
  }
  if (!base) return false;

  // Without its extension; a '.' in a folder name above is not the extension's.
  const wchar_t* end = path + length;
  for (const wchar_t* p = end; p > base; --p) {
    if (p[-1] == L'.') {
      end = p - 1;
      break;
    }
  }
  if (end - base != 32) return false;
  for (int i = 0; i < 32; ++i) {
    if (base[i] != wchar_t(digest[i])) return false;
  }
  return true;
}
