// The local talker's device identity: the network adapters' hardware addresses and the
// identity text of the volume that holds the system folder, computed from the machine each
// time. The user info comes from MySelf.xml (CTalker::LoadMySelf).
#pragma once

#include <windows.h>

#include <iphlpapi.h>

#include "platform/mfc/base/CString.h"

// The system's adapter list (free() it) and its length in *count; null and 0 when the system
// gives none.
IP_ADAPTER_INFO* GetAdapterList(int* count);
// The macAddr text of an adapter chain: 6-byte addresses as 12 hexadecimal digits, repeats
// left out, joined by "|".
CStringA MacAddressListOf(const IP_ADAPTER_INFO* first);
// The macAddr text of this machine ("" when the adapters cannot be had).
CStringA GetMacAddressList();
// The volumeId text of this machine, narrow.
CStringA GetVolumeIdentity();
// The volumeId text into buffer (260 characters, null for none); its length.
int FormatVolumeIdentity(char* buffer);
// The default path of MySelf.xml: the annotation data folder's "MySelf.xml" ("" when the
// folder cannot be had).
CString MySelfPath();
