#include "platform/os/RandomBytes.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

bool readUrandom(uint8_t* output, size_t count)
{
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    while (count > 0) {
        const ssize_t n = read(fd, output, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            return false;
        }
        output += n;
        count -= size_t(n);
    }
    close(fd);
    return true;
}

} // namespace

bool systemRandomBytes(uint8_t* output, size_t count)
{
    while (count > 0) {
        const ssize_t n = getrandom(output, count, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return readUrandom(output, count); // kernels or sandboxes without getrandom
        output += n;
        count -= size_t(n);
    }
    return true;
}

void localTimeFields(int32_t fields[9])
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    const int values[9] = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
    for (int i = 0; i < 9; ++i)
        fields[i] = values[i];
}
