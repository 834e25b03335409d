// GDI+ is started once for the test program, and the operating-system version recorded as the
// program's start-up does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/devices/gdiplus/renderer/tests/GdiplusTestSupport.h"
#include "tests/support/FontTestSupport.h"
#include "tests/support/TestTempDir.h"

namespace {

// A test environment brackets the run: it starts GDI+ before the first test and, after the last,
// deletes the shared settings before shutting GDI+ down. The settings are built lazily by
// testEngineSettings on first request, over a configuration file in a temporary directory, and
// later calls get the same object. readPixels shares none of that state and copies a bitmap out
// under a read lock.
class GdiplusEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    recordOsVersion();
  }
  void TearDown() override {
    delete settings;
    settings = nullptr;
    Gdiplus::GdiplusShutdown(token);
  }
  static EngineSettings* settings;
  static std::unique_ptr<TestTempDir> dir;

private:
  ULONG_PTR token = 0;
};

EngineSettings* GdiplusEnvironment::settings = nullptr;
std::unique_ptr<TestTempDir> GdiplusEnvironment::dir;

// The initializer runs before main, so the environment is registered before the tests start.
// GoogleTest takes ownership of it.
const auto* registered = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

}  // namespace

EngineSettings* testEngineSettings() {
  if (!GdiplusEnvironment::settings) {
    GdiplusEnvironment::dir = std::make_unique<TestTempDir>();
    // The standard sans face for text fixtures, where it is installed.
    std::string sans = installedFont("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
    // Without the font the configuration is an empty file, so the settings are still built.
    std::string config = sans.empty() ? "" : "fontFile Helvetica " + sans + "\n";
    GdiplusEnvironment::settings =
        new EngineSettings(GdiplusEnvironment::dir->write("fonts.rc", config).c_str());
    gEngineSettings = GdiplusEnvironment::settings;
  }
  return GdiplusEnvironment::settings;
}

ArgbPixels readPixels(GpBitmap* bitmap) {
  ArgbPixels px;
  UINT w = 0, h = 0;
  gdip::GdipGetImageWidth(bitmap, &w);
  gdip::GdipGetImageHeight(bitmap, &h);
  px.width = (int)w;
  px.height = (int)h;
  px.argb.resize((size_t)w * h);
  GdipBitmapLock lock(bitmap, 0, 0, (int)w, (int)h, gdipLockRead, PixelFormat32bppARGB);
  // A failed lock leaves the image at full size with every pixel 0.
  if (!lock.locked) return px;
  // Copied row by row, since a locked row may be longer than w * 4 bytes.
  for (UINT y = 0; y < h; ++y) memcpy(&px.argb[(size_t)y * w], lock.row((int)y), (size_t)w * 4);
  return px;
}
