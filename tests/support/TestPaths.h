// Where the tests find the checkout and the development corpus. Every test program and the test
// support are compiled with this header included first (see cmake/KaviroTesting.cmake). The
// paths themselves are compiled into one small generated file, not into each test's command
// line, so that test objects do not depend on where the checkout is and ccache shares them.
#pragma once

const char* kaviroTestSourceDir();
const char* kaviroTestCorpusDir();
const char* kaviroTestBuildDir();

// A path under the build folder, given relative to it (the compile definitions that
// kaviro_test_path makes in cmake/KaviroTesting.cmake call these): under Wine with the drive Z:
// first, as a Windows program names the host's files. The text lives as long as the program.
const char* kaviroTestBuildPath(const char* relative);
const wchar_t* kaviroTestBuildPathW(const wchar_t* relative);
// The same path as the host's programs name it (the peers, the test servers): no drive.
const char* kaviroTestHostPath(const char* relative);

#define KAVIRO_SOURCE_DIR kaviroTestSourceDir()
#define KAVIRO_CORPUS_DIR kaviroTestCorpusDir()
