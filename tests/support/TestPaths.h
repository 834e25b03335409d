// Where the tests find the checkout and the development corpus. Every test program and the test
// support are compiled with this header included first (see cmake/KaviroTesting.cmake). The
// paths themselves are compiled into one small generated file, not into each test's command
// line, so that test objects do not depend on where the checkout is and ccache shares them.
#pragma once

const char* kaviroTestSourceDir();
const char* kaviroTestCorpusDir();

#define KAVIRO_SOURCE_DIR kaviroTestSourceDir()
#define KAVIRO_CORPUS_DIR kaviroTestCorpusDir()
