#include "platform/os/Volume.h"

#include <sys/statfs.h>

bool osIsOnOpticalDisc(const char* utf8Path) {
  if (!utf8Path || !*utf8Path) return false;
  struct statfs info;
  if (statfs(utf8Path, &info) != 0) return false;
  // The magic numbers of the ISO 9660 and UDF file systems.
  const long iso9660 = 0x9660, udf = 0x15013346;
  return (long)info.f_type == iso9660 || (long)info.f_type == udf;
}
