#include "platform/os/RandomBytes.h"

#include <windows.h>
#include <wincrypt.h>

#include <ctime>

bool systemRandomBytes(uint8_t* output, size_t count)
{
    // A verify-only context of the default full RSA provider: no key container needed.
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return false;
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

void localTimeFields(int32_t fields[9])
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_s(&t, &now);
    const int values[9] = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
    for (int i = 0; i < 9; ++i)
        fields[i] = values[i];
}
