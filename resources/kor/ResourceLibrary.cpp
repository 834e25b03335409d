// The Korean resource library holds resources only; the program loads it as its resource module.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
