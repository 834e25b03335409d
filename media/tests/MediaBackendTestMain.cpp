// The main of the test programs that play through DirectShow: GoogleTest's run, then an end that
// a render still stuck inside Wine's media framework does not turn into a crash.
#include <gtest/gtest.h>

#include "media/MP3Object.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int code = RUN_ALL_TESTS();
  EndProcessIfRendersStuck(static_cast<unsigned>(code));
  return code;
}
