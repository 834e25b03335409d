// Skins named by a web address: every file the skin names is fetched into the skin folder
// before the local copy becomes current. Runs on the user-interface thread inside SetSkinFile.
#pragma once

#include <windows.h>

// Fetches the address into the local file: the answer lands beside it and replaces it only when
// it came whole (no more than the announced length, at most 32 MB). TRUE on success.
BOOL DownloadUrlToFile(LPCWSTR address, LPCWSTR localPath);
// Makes sure one picture of the skin is in the skin folder under the digest of its contents,
// fetching it from baseAddress + name when it is missing or stale. TRUE for an empty name. A
// name that would leave the skin folder is refused without touching any file.
BOOL DeleteStaleSkinImage(LPCWSTR baseAddress, LPCWSTR name);
// 1 when the skin and every picture it requires are in the skin folder afterwards, else 0.
// With makeCurrent a success makes the local copy the current skin file. A whole download,
// sub-skins included, ends within two minutes, and each sub-skin address is fetched once.
int DownloadSkin(LPCWSTR address, BOOL makeCurrent);

// How long a whole download may take, in milliseconds (tests shorten it).
void SetSkinDownloadTimeLimit(DWORD milliseconds);
