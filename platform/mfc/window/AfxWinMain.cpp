// The executable's entry point for programs built on the layer: it runs the one
// application object. Linked only when the program defines no wWinMain of its own.
#include "platform/mfc/window/CWinApp.h"

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
