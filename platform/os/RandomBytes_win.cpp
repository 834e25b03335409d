#include "platform/os/RandomBytes.h"

#include <windows.h>
// wincrypt.h needs the types of windows.h first.
#include <wincrypt.h>

bool systemRandomBytes(uint8_t* output, size_t count) {
  // A verify-only context of the default full RSA provider: no key container needed.
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return false;
  bool ok = true;
  while (ok && count > 0) {
    const DWORD chunk = count > 0x10000000 ? 0x10000000 : DWORD(count);
    ok = CryptGenRandom(provider, chunk, output) != FALSE;
    output += chunk;
    count -= chunk;
  }
  CryptReleaseContext(provider, 0);
  return ok;
}

