// The test program's entry. Started with --record-arguments FILE it is the recording program
// that the browser test registers: it writes the arguments it was given, one a line, and ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && lstrcmpW(argv[1], L"--record-arguments") == 0) {
    FILE* f = _wfopen(argv[2], L"wb");
    if (!f) return 2;
    for (int i = 3; i < argc; ++i) {
      char line[2048];
      const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, line, sizeof line, nullptr, nullptr);
      fprintf(f, "%s\n", n > 0 ? line : "");
    }
    fclose(f);
    return 0;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
