// Kaviro.exe with the viewer's annotations, driven from outside as a person would, on a page that
// mutool made (check-annotations-with-peers.py --make): two lines of text above, and a square, an
// ellipse, a redaction, a text box, a sticky note, a file attachment and a stamp below, and a
// highlight by "KXhighlight".
//
// The box annotations are clicked one by one (each shows its selection frame and handles around
// itself), the middles of the unfilled square and of the redaction select nothing, the cursors over
// a handle, a body and the bare page are read with GetCursorInfo, and the square is pulled by its
// corner and dragged. With "AutoSaveAnnotation" on, a rectangle, an ellipse, a line, a pen stroke,
// a highlight over both text lines, a sticky note and a stamp of a picture are made with the tools,
// then the new rectangle is moved and resized, the line's end pulled and the highlight by
// "KXhighlight" deleted from its menu: every change is saved in place by the annotation layer at
// once. The file is opened again and shows the same.
//
// What the program showed (the view's client area) and what it wrote are kept in the session
// folder with expected.txt; check-annotations-with-peers.py then reads the files with qpdf and
// compares mutool's drawing of them with the pictures. Screenshots go to the screenshot folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "app/tests/KaviroOnScreen.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

const UINT kHandTool = 32842;
const UINT kHighlightTool = 32936;
const UINT kStickyNoteTool = 32942;
const UINT kLineTool = 32943;
const UINT kPenTool = 32944;
const UINT kRectangleTool = 33188;
const UINT kEllipseTool = 33189;
const UINT kStampTool = 33376;
const UINT kTypewriterTool = 33352;
const UINT kTextBoxTool = 33295;
const UINT kExportAnnotations = 33031;
const UINT kImportAnnotations = 33032;
const wchar_t kSettings[] = L"HKCU\\SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\Settings";
const double kPageWidth = 612, kPageHeight = 792;

// The fixture's annotations, in mutool's page space (y down from the page's top), as its script
// places them.
struct Box {
  const char* name;
  double x1, y1, x2, y2;
};
const Box kSquare = {"square", 60, 540, 200, 650};
const Box kCircle = {"ellipse", 240, 540, 380, 650};
const Box kRedact = {"redaction", 420, 540, 560, 650};
const Box kFreeText = {"free-text", 60, 430, 260, 490};
const Box kNote = {"sticky-note", 300, 470, 320, 490};
const Box kAttachment = {"attachment", 380, 470, 400, 490};
const Box kStamp = {"stamp", 440, 420, 580, 490};

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The folder the host's scripts share with the test, with backslashes (the file dialogs take no
// other).
std::string SessionFolder() {
#ifdef KAVIRO_ANNOTATION_SESSION
  std::string folder = KAVIRO_ANNOTATION_SESSION;
#else
  std::string folder = ".";
#endif
  std::replace(folder.begin(), folder.end(), '/', '\\');
  return folder;
}

bool CopyTo(const std::wstring& from, const std::wstring& to) {
  ::SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

// A 48 x 24 picture, red on the left and blue on the right, as a 24-bit BMP.
bool WritePicture(const std::wstring& path) {
  const int w = 48, h = 24, stride = w * 3;
  std::string bmp(54 + stride * h, '\0');
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + i] = char(v >> (8 * i) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, uint32_t(bmp.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, w, 4);
  put(22, h, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      put(54 + size_t(y) * stride + size_t(x) * 3, x < w / 2 ? 0xD02010 : 0x1080F0, 3);
  std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary);
  out << bmp;
  return out.good();
}

std::string Bytes(const std::wstring& path) {
  std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ? long(data.nFileSizeLow) : -1L;
}

// The size once it has stayed the same for half a second (an automatic save has ended).
long SettledSize(const std::wstring& path) {
  long size = FileSize(path);
  for (int i = 0; i < 40; ++i) {
    ::Sleep(250);
    const long now = FileSize(path);
    if (now == size && i >= 1) break;
    size = now;
  }
  return size;
}

// Where the page is in the view's client area and how large a point is there.
struct PagePlace {
  int left = 0, top = 0, right = 0, bottom = 0;
  double scale = 0;  // pixels per point
  POINT At(double x, double y) const {
    return POINT{left + int(x * scale + 0.5), top + int(y * scale + 0.5)};
  }
};

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

// The page is what is not the view's background (the colour at the left edge's middle).
PagePlace FindPage(const kvgui::Image& image) {
  PagePlace place;
  const uint32_t background = image.At(1, image.height / 2);
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (!Near(image.At(x, y), background, 3)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < left) return place;
  place.left = left;
  place.top = top;
  place.right = right + 1;
  place.bottom = bottom + 1;
  place.scale = (place.right - place.left) / kPageWidth;
  return place;
}

// The pixels that differ between two pictures of the same size, and their bounding box.
struct Change {
  int count = 0;
  RECT bounds = {0, 0, 0, 0};
};
Change Compare(const kvgui::Image& a, const kvgui::Image& b) {
  Change change;
  if (a.width != b.width || a.height != b.height) {
    change.count = -1;
    return change;
  }
  RECT r = {a.width, a.height, -1, -1};
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (!Near(a.At(x, y), b.At(x, y), 24)) {
        ++change.count;
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  if (change.count) change.bounds = r;
  return change;
}

// The pixels that differ within a rectangle of two pictures of the same size.
int ChangedIn(const kvgui::Image& a, const kvgui::Image& b, RECT r) {
  int count = 0;
  for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, a.height); ++y)
    for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, a.width); ++x)
      if (!Near(a.At(x, y), b.At(x, y), 24)) ++count;
  return count;
}

// Whether the view shows a note's live window: the note window (a dialog with its edit box) or
// an edit box of its own.
bool LiveNoteShown(HWND view) {
  HWND child = nullptr;
  while ((child = ::FindWindowExW(view, child, L"Edit", nullptr)) != nullptr)
    if (::IsWindowVisible(child)) return true;
  HWND dialog = nullptr;
  while ((dialog = ::FindWindowExW(view, dialog, L"#32770", nullptr)) != nullptr)
    if (::IsWindowVisible(dialog) && ::FindWindowExW(dialog, nullptr, L"Edit", nullptr)) return true;
  return false;
}

// The cursor shown now, as its picture (mask and colour bits): handles of another process's cursor
// cannot be compared with the test's own, their pictures can.
std::vector<uint8_t> CursorPicture(HCURSOR cursor) {
  std::vector<uint8_t> bits;
  ICONINFO info{};
  if (!cursor || !::GetIconInfo(cursor, &info)) return bits;
  for (HBITMAP bitmap : {info.hbmMask, info.hbmColor}) {
    if (!bitmap) continue;
    BITMAP b{};
    ::GetObjectW(bitmap, sizeof(b), &b);
    std::vector<uint8_t> part(size_t(b.bmWidthBytes) * size_t(b.bmHeight));
    if (!part.empty()) ::GetBitmapBits(bitmap, LONG(part.size()), part.data());
    bits.insert(bits.end(), part.begin(), part.end());
    ::DeleteObject(bitmap);
  }
  return bits;
}

HCURSOR ShownCursor() {
  CURSORINFO info = {sizeof(info)};
  return ::GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// Kaviro.exe over the file with its page fitted (kaviroscreen::Viewer), where the page is on the
// screen, and a person's gestures on it.
struct Viewer : kaviroscreen::Viewer {
  PagePlace page;

  explicit Viewer(const std::wstring& file) : kaviroscreen::Viewer(file, L"annotations") {
    if (frame) page = FindPage(Shot(nullptr));
  }
  void Settle() {
    kvgui::WaitUntilSettled(program, frame, 5000);
    ::Sleep(400);
  }
  // The view's client area once it has painted; saved as annotations-NAME.png when named.
  kvgui::Image Shot(const wchar_t* name) {
    Settle();
    ::RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::Sleep(600);
    kvgui::Image image;
    kvgui::Capture(view, true, image);
    if (name) kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\annotations-" + name + L".png");
    return image;
  }
  void Tool(UINT id) {
    kvgui::PostCommand(frame, id);
    Settle();
  }
  void Click(POINT at) {
    ::SetForegroundWindow(frame);
    kvgui::Click(view, at);
    Settle();
  }
  // A press, moves in steps with a pause each (the trackers read every one), and a release;
  // with Shift held throughout when asked.
  // A press, moves in steps with a pause each (the trackers read every one), and a release.
  // (No modifier is held: under Wine a key given by SendInput is taken back at the next pointer
  // event, whose X state has no such key, so Shift and Ctrl during a drag cannot be shown from
  // outside; the layer's own tests hold them through the keyboard state.)
  void Drag(const std::vector<POINT>& path) {
    ::SetForegroundWindow(frame);
    ::Sleep(200);
    std::vector<POINT> screen = path;
    for (POINT& p : screen) ::ClientToScreen(view, &p);
    kvgui::PointerAt(screen[0]);
    ::Sleep(50);
    kvgui::PointerAt(screen[0], MOUSEEVENTF_LEFTDOWN);
    ::Sleep(80);
    for (size_t i = 1; i < screen.size(); ++i) {
      const POINT a = screen[i - 1], b = screen[i];
      for (int step = 1; step <= 6; ++step) {
        kvgui::PointerAt(POINT{a.x + (b.x - a.x) * step / 6, a.y + (b.y - a.y) * step / 6});
        ::Sleep(30);
      }
    }
    kvgui::PointerAt(screen.back(), MOUSEEVENTF_LEFTUP);
    ::Sleep(100);
    Settle();
  }
  void Hover(POINT at) {
    kvgui::MoveTo(view, at);
    ::Sleep(300);
    kvgui::MoveTo(view, POINT{at.x + 1, at.y});
    ::Sleep(300);
  }
  // The client area as a PPM for the host's comparison with mutool.
  void Keep(const std::string& name, const kvgui::Image& image) {
    std::string ppm = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    for (uint32_t px : image.pixels) {
      ppm += static_cast<char>(px >> 16 & 255);
      ppm += static_cast<char>(px >> 8 & 255);
      ppm += static_cast<char>(px & 255);
    }
    std::ofstream(SessionFolder() + "\\" + name + ".ppm", std::ios::binary) << ppm;
  }
};

void Expect(const std::string& line) {
  std::ofstream(SessionFolder() + "\\expected.txt", std::ios::app) << line << "\n";
}

// The setting the program reads at its start, put back when the test ends.
struct AutoSaveSetting {
  std::string before;
  explicit AutoSaveSetting(int value) {
    before = apptest::reg(std::wstring(L"query \"") + kSettings + L"\" /v AutoSaveAnnotation");
    apptest::reg(std::wstring(L"add \"") + kSettings + L"\" /v AutoSaveAnnotation /t REG_DWORD /d " +
                 std::to_wstring(value) + L" /f");
  }
  ~AutoSaveSetting() {
    const size_t at = before.find("0x");
    if (at == std::string::npos) {
      apptest::reg(std::wstring(L"delete \"") + kSettings + L"\" /v AutoSaveAnnotation /f");
      return;
    }
    apptest::reg(std::wstring(L"add \"") + kSettings + L"\" /v AutoSaveAnnotation /t REG_DWORD /d " +
                 std::to_wstring(std::strtoul(before.c_str() + at, nullptr, 16)) + L" /f");
  }
};

// The view as the screen shows it now, without a repaint (a repaint of the view alone would cover
// an in-place editor over it), saved as annotations-NAME.png.
void ShotAsShown(HWND view, const wchar_t* name) {
  kvgui::Image image;
  kvgui::Capture(view, true, image);
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\annotations-" + name + L".png");
}

// The program's file dialog (the save or open dialog it put up): the path typed into its name box
// and OK pressed; false when no dialog came or it stayed.
bool AnswerFileDialog(DWORD program, const std::wstring& path, const wchar_t* screenshot) {
  HWND dialog = apptest::waitForDialog(program);
  if (!dialog) return false;
  ::Sleep(500);
  if (screenshot) {
    kvgui::Image image;
    if (kvgui::Capture(dialog, false, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\annotations-" + screenshot + L".png");
  }
  HWND name = nullptr;
  for (int id : {1148, 1152})
    if (HWND control = ::GetDlgItem(dialog, id); control && ::IsWindowVisible(control)) name = control;
  if (!name) return false;
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(dialog, IDOK)));
  return kvgui::WaitFor([&] { return !::IsWindowVisible(dialog); }, 10000);
}

class AnnotationsGui : public ::testing::Test {
protected:
  void SetUp() override {
    fixture = Wide(SessionFolder()) + L"\\seven.pdf";
    if (::GetFileAttributesW(fixture.c_str()) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "no fixture: mutool made none (check-annotations-with-peers.py --make)";
  }
  std::wstring fixture;
};

}  // namespace

// The seven box annotations as the loader gives them to the annotation layer: a click on each
// body selects it (its frame and handles, and nothing else, appear around it), a click in the
// middle of the unfilled square or of the redaction selects nothing, the cursor shows what a
// press would do, and the square's corner and body are dragged.
TEST_F(AnnotationsGui, BoxAnnotationsAreSelectedWhereTheyAreHitAndTheSquareIsResizedAndMoved) {
  AutoSaveSetting off(0);
  const std::wstring file = Wide(SessionFolder()) + L"\\boxes.pdf";
  ASSERT_TRUE(CopyTo(fixture, file));
  const long original = FileSize(file);
  Viewer v(file);
  ASSERT_TRUE(v.frame && v.view);
  ASSERT_GT(v.page.scale, 0.3) << "the page is on the screen";
  const kvgui::Image clean = v.Shot(L"boxes-clean");
  const PagePlace& p = v.page;
  const int slack = int(12 + 4 * p.scale);  // handles stand out of the box by a few pixels

  // A point of each body that is none of its handles: the square's and the redaction's left edges
  // a quarter down, the ellipse's outline, the middles of the others.
  const struct {
    Box box;
    double x, y;
  } bodies[] = {
      {kSquare, kSquare.x1 + 1, kSquare.y1 + (kSquare.y2 - kSquare.y1) / 4},
      {kCircle, 310 - 70 * 0.7071, 595 - 55 * 0.7071},
      {kRedact, kRedact.x1 + 1, kRedact.y1 + (kRedact.y2 - kRedact.y1) / 4},
      {kFreeText, 160, 460},
      {kNote, 308, 478},
      {kAttachment, 388, 478},
      {kStamp, 510, 455},
  };
  for (const auto& body : bodies) {
    v.Click(p.At(body.x, body.y));
    const kvgui::Image selected = v.Shot(Wide(std::string("boxes-selected-") + body.box.name).c_str());
    if (&body.box == &bodies[4].box) {
      // A press on a note's icon opens its note's live window, where the note keeps it, and
      // selects the note: its frame is drawn around the icon.
      EXPECT_TRUE(LiveNoteShown(v.view)) << "no note window";
      const POINT a = p.At(body.box.x1, body.box.y1);
      EXPECT_GT(ChangedIn(clean, selected, RECT{a.x - slack, a.y - slack, a.x + 40, a.y + 40}), 20)
          << "the note is not selected";
      continue;
    }
    const Change change = Compare(clean, selected);
    EXPECT_GT(change.count, 40) << body.box.name << ": no selection drawn";
    const POINT a = p.At(body.box.x1, body.box.y1), b = p.At(body.box.x2, body.box.y2);
    // The frame lies around the annotation (the icons of a note and an attachment are drawn at
    // their own size from the box's corner).
    const bool icon = &body.box == &bodies[4].box || &body.box == &bodies[5].box;
    EXPECT_GE(change.bounds.left, a.x - slack) << body.box.name;
    EXPECT_GE(change.bounds.top, a.y - slack) << body.box.name;
    if (!icon) {
      EXPECT_LE(change.bounds.right, b.x + slack) << body.box.name;
      EXPECT_LE(change.bounds.bottom, b.y + slack) << body.box.name;
    }
  }
  // The middle of the square, which has no fill, is not its: the selection goes and nothing new is
  // selected. (A redaction read from a document keeps the fill it is made with, as the loader
  // fills only what the document holds: its middle is its.)
  v.Click(p.At((kSquare.x1 + kSquare.x2) / 2, (kSquare.y1 + kSquare.y2) / 2));
  EXPECT_LT(Compare(clean, v.Shot(L"boxes-square-middle")).count, 20)
      << "the square selected from its middle";

  // Cursors, read with GetCursorInfo: over the square's handles the size cursors (one for the
  // corners of each diagonal, one for the top and bottom middles, one for the sides'), over its
  // edge the move cursor, over the bare page the hand. (Wine does not let one process read the
  // picture of another's cursor: the pictures are compared only where it does.)
  v.Click(p.At(bodies[0].x, bodies[0].y));
  const kvgui::Image selectedSquare = v.Shot(nullptr);
  const POINT corner = p.At(kSquare.x2, kSquare.y2);
  const double mx = (kSquare.x1 + kSquare.x2) / 2, my = (kSquare.y1 + kSquare.y2) / 2;
  const POINT handles[8] = {p.At(kSquare.x1, kSquare.y1), p.At(kSquare.x2, kSquare.y1), corner,
                            p.At(kSquare.x1, kSquare.y2), p.At(mx, kSquare.y1),         p.At(kSquare.x2, my),
                            p.At(mx, kSquare.y2),         p.At(kSquare.x1, my)};
  HCURSOR overHandles[8];
  for (int i = 0; i < 8; ++i) {
    v.Hover(handles[i]);
    overHandles[i] = ShownCursor();
  }
  v.Hover(p.At(bodies[0].x, bodies[0].y + 20));
  const HCURSOR overBody = ShownCursor();
  v.Hover(p.At(300, 300));
  const HCURSOR overPage = ShownCursor();
  const HCURSOR overHandle = overHandles[2];
  ASSERT_TRUE(overHandle && overBody && overPage);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(overHandles[i], overHandles[(i + 2) % 4]) << i;
    EXPECT_EQ(overHandles[4 + i], overHandles[4 + (i + 2) % 4]) << 4 + i;
  }
  EXPECT_NE(overHandles[0], overHandles[1]) << "the two diagonals";
  EXPECT_NE(overHandles[4], overHandles[5]) << "up and down, across";
  EXPECT_NE(overHandles[0], overHandles[4]);
  EXPECT_NE(overHandles[1], overHandles[5]);
  for (const HCURSOR c : overHandles) {
    EXPECT_NE(c, overBody);
    EXPECT_NE(c, overPage);
  }
  EXPECT_NE(overBody, overPage);
  const std::vector<uint8_t> shown = CursorPicture(overHandle);
  if (!shown.empty()) {
    EXPECT_EQ(shown, CursorPicture(::LoadCursorW(nullptr, IDC_SIZENWSE))) << "the handle's cursor";
  }

  // The corner 40 pixels right and 30 down, then the body 100 pixels right; with the setting off
  // the file stays as it was.
  v.Drag({corner, {corner.x + 20, corner.y + 15}, {corner.x + 40, corner.y + 30}});
  const kvgui::Image resized = v.Shot(L"boxes-square-resized");
  const Change grown = Compare(selectedSquare, resized);
  EXPECT_GE(grown.bounds.right, corner.x + 36) << "the corner follows the pointer";
  EXPECT_GE(grown.bounds.bottom, corner.y + 26);
  const POINT edge = p.At(bodies[0].x, bodies[0].y);
  v.Drag({edge, {edge.x + 50, edge.y}, {edge.x + 100, edge.y}});
  const kvgui::Image moved = v.Shot(L"boxes-square-moved");
  const Change shifted = Compare(resized, moved);
  EXPECT_GE(shifted.bounds.right, corner.x + 40 + 96) << "the whole square moved";
  EXPECT_EQ(FileSize(file), original) << "nothing saved without the setting";
}

// With "AutoSaveAnnotation" on, what the Tools menu's tools make and what the layer changes is in
// the file at once; opened again, the page shows the same.
TEST_F(AnnotationsGui, MadeAndChangedAnnotationsAreSavedInPlaceAndShownAgain) {
  AutoSaveSetting on(1);
  const std::wstring file = Wide(SessionFolder()) + L"\\made.pdf";
  const std::string folder = SessionFolder();
  ::DeleteFileW(Wide(folder + "\\expected.txt").c_str());
  ASSERT_TRUE(CopyTo(fixture, file));
  const long original = FileSize(file);
  kvgui::Image edited;
  PagePlace p;
  {
    Viewer v(file);
    ASSERT_TRUE(v.frame && v.view);
    p = v.page;
    ASSERT_GT(p.scale, 0.3);
    v.Shot(L"made-clean");

    // A rectangle, an ellipse and a line in the free band of the page.
    v.Tool(kRectangleTool);
    v.Drag({p.At(60, 150), p.At(130, 190), p.At(200, 230)});
    v.Tool(kEllipseTool);
    v.Drag({p.At(240, 150), p.At(310, 190), p.At(380, 230)});
    v.Tool(kLineTool);
    v.Drag({p.At(420, 160), p.At(490, 190), p.At(560, 220)});
    // A pen stroke through four points.
    v.Tool(kPenTool);
    v.Drag({p.At(60, 290), p.At(110, 330), p.At(160, 280), p.At(210, 320)});
    // The highlight over both lines of text: from before the first word to after the last.
    v.Tool(kHighlightTool);
    v.Drag({p.At(74, 70), p.At(300, 85), p.At(380, 97)});
    // A sticky note.
    v.Tool(kStickyNoteTool);
    v.Click(p.At(300, 300));
    // A stamp of a picture: a band, then the picture's file; the tool gives way to the hand.
    const std::wstring picture = Wide(folder + "\\stamp.bmp");
    ASSERT_TRUE(WritePicture(picture));
    v.Tool(kStampTool);
    v.Drag({p.At(420, 280), p.At(480, 310), p.At(540, 340)});
    HWND dialog = apptest::waitForDialog(v.program.Id());
    ASSERT_NE(dialog, nullptr) << "no dialog for the stamp's picture";
    {
      ::Sleep(500);
      kvgui::Image image;
      if (kvgui::Capture(dialog, false, image))
        kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\annotations-stamp-dialog.png");
    }
    // The name box of the open dialog (a combo box here, an edit in the older dialog).
    HWND name = nullptr;
    for (int id : {1148, 1152})
      if (HWND control = ::GetDlgItem(dialog, id); control && ::IsWindowVisible(control)) name = control;
    ASSERT_NE(name, nullptr);
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(picture.c_str()));
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(dialog, IDOK)));
    EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindowVisible(dialog); }, 10000))
        << "the open dialog stayed";
    v.Settle();
    v.Tool(kHandTool);
    // A click on the bare page ends any selection.
    v.Click(p.At(560, 360));
    const long made = SettledSize(file);
    EXPECT_GT(made, original) << "the new annotations were saved in place";
    const kvgui::Image shown = v.Shot(L"made-created");
    v.Keep("made-created", shown);
    ASSERT_TRUE(CopyTo(file, Wide(folder + "\\made-created.pdf")));
    Expect("shot made-created made-created.pdf");

    // The new rectangle: its edge 100 pixels right, then its bottom-right handle 70 pixels right
    // and 10 down. (The move took the tracker's least step of 4 pixels downwards too.)
    const POINT edge = p.At(61, 170);
    v.Click(edge);
    v.Drag({edge, {edge.x + 50, edge.y}, {edge.x + 100, edge.y}});
    const double dx = 100 / p.scale;
    POINT corner = p.At(200 + dx, 230);
    corner.y += 4;
    v.Drag({corner, {corner.x + 20, corner.y + 4}, {corner.x + 70, corner.y + 10}});
    // The line's second end 40 pixels right and 6 down.
    v.Click(p.At(490, 190));
    const POINT end = p.At(560, 220);
    v.Drag({end, {end.x + 10, end.y + 2}, {end.x + 40, end.y + 6}});
    // The highlight by "KXhighlight", selected: a right click opens menu 470, whose Delete takes it.
    v.Click(p.At(480, 390));
    kvgui::ClickButton(v.view, p.At(480, 390), kvgui::Button::Right);
    // The program's own pop-up menu window; its one item, Delete, fills it.
    HWND menu = kvgui::WaitForTopWindow(v.program.Id(), L"SolvanePopupMenuWnd", nullptr, 5000);
    EXPECT_NE(menu, nullptr) << "no menu 470";
    if (menu) {
      ::Sleep(300);
      kvgui::Image image;
      if (kvgui::Capture(menu, false, image))
        kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\annotations-menu-470.png");
      RECT r;
      ::GetClientRect(menu, &r);
      kvgui::MoveTo(menu, POINT{r.right / 2, r.bottom / 2});
      ::Sleep(200);
      kvgui::Click(menu, POINT{r.right / 2, r.bottom / 2});
      kvgui::WaitFor([&] { return !::IsWindow(menu) || !::IsWindowVisible(menu); }, 5000);
    }
    v.Settle();
    v.Click(p.At(560, 360));
    SettledSize(file);
    EXPECT_TRUE(Bytes(file) != Bytes(Wide(folder + "\\made-created.pdf")))
        << "the changes were saved in place";
    edited = v.Shot(L"made-edited");
    v.Keep("made-edited", edited);
    ASSERT_TRUE(CopyTo(file, Wide(folder + "\\made-edited.pdf")));
    Expect("shot made-edited made-edited.pdf");
    // Where the rectangle's left edge and size and the line's ends are now, in PDF points.
    std::ostringstream square;
    square << "square " << 60 + dx << " " << 140 + 70 / p.scale << " " << 80 + (10 + 4) / p.scale;
    Expect(square.str());
    std::ostringstream line;
    line << "line " << 420 << " " << kPageHeight - 160 << " " << 560 + 40 / p.scale << " "
         << kPageHeight - 220 - 6 / p.scale;
    Expect(line.str());
    Expect("source seven.pdf made.pdf");
  }
  // Opened again: the same page.
  Viewer again(file);
  ASSERT_TRUE(again.frame && again.view);
  const kvgui::Image reopened = again.Shot(L"made-reopened");
  again.Keep("made-reopened", reopened);
  Expect("shot made-reopened made.pdf");
  const Change change = Compare(edited, reopened);
  EXPECT_LT(change.count, int(edited.pixels.size() / 200))
      << "the reopened page differs in " << change.count << " pixels";
}

// At 200 % a sticky note keeps the pixel size of its icon while its box doubles: a click on the
// icon as shown selects the note (the fixture's note in the page's top-left corner, in view with
// the page's corner at the view's).
TEST_F(AnnotationsGui, TheStickyNoteIsHitOnItsIconAtTwoHundredPercent) {
  AutoSaveSetting off(0);
  const std::wstring file = Wide(SessionFolder()) + L"\\note-zoomed.pdf";
  ASSERT_TRUE(CopyTo(fixture, file));
  Viewer v(file);
  ASSERT_TRUE(v.frame && v.view);
  const UINT kZoom200 = 32778;
  kvgui::PostCommand(v.frame, kZoom200);
  ::Sleep(800);
  ::SendMessageW(v.view, WM_HSCROLL, SB_LEFT, 0);
  ::SendMessageW(v.view, WM_VSCROLL, SB_TOP, 0);
  const kvgui::Image shown = v.Shot(L"note-200");
  const kaviroscreen::Blob icon = kaviroscreen::Find(shown, kvgui::Rgb(0, 204, 255));
  ASSERT_GT(icon.count, 30) << "the corner note's icon is not on the screen at 200 %";
  // Its box is twice as large as at the fitted zoom, its icon as large as at 100 %.
  EXPECT_LT(icon.count, 24 * 24 * 2);
  v.Click(icon.centre);
  const kvgui::Image selected = v.Shot(L"note-200-selected");
  // The press opened the note's live window and drew the note's selection frame around the icon.
  EXPECT_TRUE(LiveNoteShown(v.view)) << "no note window";
  const RECT around = {icon.centre.x - 30, icon.centre.y - 30, icon.centre.x + 30, icon.centre.y + 30};
  EXPECT_GT(ChangedIn(shown, selected, around), 20) << "the note is not selected";
}

// With "AutoSaveAnnotation" on: a typewriter text typed with the Typewriter Tool and a click
// beside it, a text box dragged out and typed into, the fixture's sticky note opened by its icon
// and typed into, and Export Annotations to an .xfdf and
// an .fdf through the program's own save dialog. The file opened again shows the same; each
// export imported into a fresh copy of the fixture (Import Annotations, saved by the automatic
// save) is kept for the host, which checks the files with qpdf, mutool and xmllint.
TEST_F(AnnotationsGui, TypedTextAndANoteAreSavedAndExportedAsXfdf) {
  AutoSaveSetting on(1);
  const std::string folder = SessionFolder();
  const std::wstring file = Wide(folder + "\\typed.pdf");
  const std::wstring xfdf = Wide(folder + "\\typed-notes.xfdf");
  const std::wstring fresh = Wide(folder + "\\typed-imported.pdf");
  const std::wstring fdf = Wide(folder + "\\typed-notes.fdf");
  const std::wstring fdfInto = Wide(folder + "\\typed-fdf-imported.pdf");
  ::DeleteFileW(xfdf.c_str());
  ::DeleteFileW(fdf.c_str());
  ASSERT_TRUE(CopyTo(fixture, fdfInto));
  ASSERT_TRUE(CopyTo(fixture, file));
  ASSERT_TRUE(CopyTo(fixture, fresh));
  const long original = FileSize(file);
  kvgui::Image typed;
  PagePlace p;
  {
    Viewer v(file);
    ASSERT_TRUE(v.frame && v.view);
    p = v.page;
    ASSERT_GT(p.scale, 0.3);
    v.Tool(kTypewriterTool);
    v.Click(p.At(80, 200));
    ::Sleep(300);
    ASSERT_TRUE(kvgui::TypeText(L"\uC548\uB155 hello"));
    v.Settle();
    ShotAsShown(v.view, L"typed-editing");
    // A click beside ends the edit; the hand tool then takes over.
    v.Click(p.At(400, 300));
    // A text box dragged out and typed into, then a click beside it.
    v.Tool(kTextBoxTool);
    v.Drag({p.At(300, 170), p.At(380, 200), p.At(460, 230)});
    ::Sleep(300);
    ASSERT_TRUE(kvgui::TypeText(L"Box words"));
    v.Settle();
    ShotAsShown(v.view, L"typed-box-editing");
    v.Click(p.At(400, 300));
    v.Tool(kHandTool);
    v.Click(p.At(560, 360));
    EXPECT_GT(SettledSize(file), original) << "the typed text was saved in place";

    // The fixture's note: its icon opens the note, typed into, then a click on the bare page.
    v.Click(p.At((kNote.x1 + kNote.x2) / 2, (kNote.y1 + kNote.y2) / 2));
    ::Sleep(300);
    v.Shot(L"typed-note-open");
    ASSERT_TRUE(kvgui::TypeText(L" and a reply"));
    ::Sleep(300);
    v.Click(p.At(560, 360));
    SettledSize(file);
    typed = v.Shot(L"typed-saved");
    v.Keep("typed-saved", typed);

    kvgui::PostCommand(v.frame, kExportAnnotations);
    ASSERT_TRUE(AnswerFileDialog(v.program.Id(), xfdf, L"typed-export-dialog")) << "no export dialog";
    v.Settle();
    EXPECT_TRUE(kvgui::WaitFor([&] { return FileSize(xfdf) > 0; }, 10000)) << "nothing exported";
    kvgui::PostCommand(v.frame, kExportAnnotations);
    ASSERT_TRUE(AnswerFileDialog(v.program.Id(), fdf, nullptr)) << "no export dialog";
    v.Settle();
    EXPECT_TRUE(kvgui::WaitFor([&] { return FileSize(fdf) > 0; }, 10000)) << "nothing exported as FDF";
  }
  {
    Viewer again(file);
    ASSERT_TRUE(again.frame && again.view);
    const kvgui::Image reopened = again.Shot(L"typed-reopened");
    again.Keep("typed-reopened", reopened);
    const Change change = Compare(typed, reopened);
    EXPECT_LT(change.count, int(typed.pixels.size() / 200))
        << "the reopened page differs in " << change.count << " pixels";
  }
  {
    // The import is saved in place by the automatic save at its 0x10FFFFFF.
    const long before = FileSize(fresh);
    Viewer other(fresh);
    ASSERT_TRUE(other.frame && other.view);
    kvgui::PostCommand(other.frame, kImportAnnotations);
    ASSERT_TRUE(AnswerFileDialog(other.program.Id(), xfdf, nullptr)) << "no import dialog";
    other.Settle();
    EXPECT_TRUE(kvgui::WaitFor([&] { return FileSize(fresh) != before; }, 10000))
        << "the import was not saved";
    SettledSize(fresh);
    other.Shot(L"typed-imported");
  }
  {
    const long before = FileSize(fdfInto);
    Viewer other(fdfInto);
    ASSERT_TRUE(other.frame && other.view);
    kvgui::PostCommand(other.frame, kImportAnnotations);
    ASSERT_TRUE(AnswerFileDialog(other.program.Id(), fdf, nullptr)) << "no import dialog";
    other.Settle();
    EXPECT_TRUE(kvgui::WaitFor([&] { return FileSize(fdfInto) != before; }, 10000))
        << "the FDF import was not saved";
    SettledSize(fdfInto);
    other.Shot(L"typed-fdf-imported");
  }
  Expect("shot typed-reopened typed.pdf");
  Expect("words typed.pdf \xEC\x95\x88\xEB\x85\x95 hello");
  Expect("xfdf typed-notes.xfdf");
  Expect("contents typed.pdf and a reply");
  Expect("words typed.pdf Box words");
  Expect("fdf typed-notes.fdf");
  Expect("same typed.pdf typed-fdf-imported.pdf");
  Expect("same typed.pdf typed-imported.pdf");
}

// Open All Pop-up Notes (32947) with "AutoSaveAnnotation" on: every note is drawn as its snapshot
// over the page, and the saved file gives every annotation a /Popup with /Open true (made where
// it had none); the host reads them with qpdf.
TEST_F(AnnotationsGui, OpenAllPopupNotesDrawsThemAndSavesTheirOpenFlags) {
  AutoSaveSetting on(1);
  const std::string folder = SessionFolder();
  const std::wstring file = Wide(folder + "\\notes-open.pdf");
  ASSERT_TRUE(CopyTo(fixture, file));
  const long original = FileSize(file);
  Viewer v(file);
  ASSERT_TRUE(v.frame && v.view);
  const kvgui::Image clean = v.Shot(L"notes-closed");
  const UINT kOpenAllNotes = 32947;
  kvgui::PostCommand(v.frame, kOpenAllNotes);
  v.Settle();
  EXPECT_GT(SettledSize(file), original) << "the open flags were not saved";
  const kvgui::Image open = v.Shot(L"notes-open");
  EXPECT_GT(Compare(clean, open).count, 2000) << "no note drawn over the page";
  Expect("popups notes-open.pdf");
}
