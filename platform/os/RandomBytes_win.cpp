#include "platform/os/RandomBytes.h"

#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

bool systemRandomBytes(uint8_t* output, size_t count) {
  // The system-preferred generator needs no algorithm or provider handle: a provider context
  // (CryptAcquireContext) loads and unloads the provider's libraries at every call, which costs
  // milliseconds under Wine and is paid for every enciphered cache an open makes.
  while (count > 0) {
    const ULONG chunk = count > 0x10000000 ? 0x10000000 : ULONG(count);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, output, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      return false;
    output += chunk;
    count -= chunk;
  }
  return true;
}
