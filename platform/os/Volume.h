#pragma once

// Whether a file lies on an optical disc (CD-ROM, DVD), where every seek is slow and a
// document is best read a page at a time. Windows: a path with a drive letter whose root the
// system reports as a CD-ROM drive; POSIX: a file system of the ISO 9660 or UDF kind.
bool osIsOnOpticalDisc(const char* utf8Path);
