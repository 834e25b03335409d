/*
 * Registers a GoogleTest environment during static initialisation, so GDI+ and the engine's shared
 * state are set up before the first test and GDI+ is shut down after the last.
 */
#include "book/tests/PaintTestEnvironment.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "services/settings/ViewerPreferences.h"

namespace {

class Session : public testing::Environment {
public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    // A failed start returns from SetUp here, so none of the later steps run.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    recordOsVersion();
    createRefCountLock();
    errorCallback = [](void*, int, int, const char*) {};
    CreateDirectoryA(PaintTestEnvironment::TempFolder().c_str(), nullptr);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token); }

private:
  ULONG_PTR token = 0;
};
// GoogleTest takes ownership of the object and deletes it itself.
const auto* session = testing::AddGlobalTestEnvironment(new Session);

}  // namespace

std::string PaintTestEnvironment::FixtureFolder() { return BOOK_PAINT_FIXTURES; }
std::string PaintTestEnvironment::ScreenshotFolder() { return BOOK_PAINT_SCREENSHOTS; }
std::string PaintTestEnvironment::TempFolder() {
  // A sibling of the screenshot folder, reached through its parent.
  return std::string(BOOK_PAINT_SCREENSHOTS) + "\\..\\paint-temp";
}
