// Kaviro's entry point: one top-level window for now; the application shell replaces it.
#include <windows.h>

namespace {

const wchar_t kWindowClass[] = L"KaviroMainWindow";
const wchar_t kTitle[] = L"Kaviro";

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT. The
    // window class sets no background brush, so the fill here is what colours the client area.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // FillRect accepts a system colour index plus one in place of a brush handle, so there is
        // no brush to delete.
        FillRect(dc, &rc, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        // Queues WM_QUIT, which makes GetMessageW return 0 and ends the loop in wWinMain with exit
        // code 0.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc))
        return 1;

    HWND hwnd = CreateWindowExW(0, kWindowClass, kTitle, WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 1024, 768,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);

    MSG msg;
    BOOL got;
    // GetMessageW returns -1 on an error, which a plain true/false test would take for a message.
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1)
            return 1;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
