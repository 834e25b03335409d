/*
 * Checks three things: the bytes of the icon file, the conversion between a window point and an
 * icon's stored place, and the choice of a drawing file's path below the config folder. The file
 * format is held to exact bytes, then to cut, hostile and random input, and last to a Python
 * script run as a child process, which dumps what the C++ writer made and writes what the C++
 * reader then reads. The script's part is built only outside Windows and is skipped when python3
 * does not start. Placement is checked by converting points both ways, and the paths by a table.
 */
#include "reader/rules/IconDataRules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/TestPaths.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace kv::reader;

namespace {

#ifndef _WIN32
// The icon file's independent reader and writer (reader/rules/tests/icondata.py).
class PythonIconFile {
public:
  // The process id keeps test runs going on at the same time out of each other's folder. The files
  // live as long as this object, since the destructor removes the whole folder.
  PythonIconFile() {
    dir_ = std::filesystem::temp_directory_path() / ("kv_icondata_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  ~PythonIconFile() {
    // The overload with an error_code does not throw when the removal fails; an exception leaving
    // a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The shell returns 0 only if python3 was found and ran the empty program; its output is thrown
  // away so that it does not mix with the test's.
  static bool Available() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
    // statement, so the data is in the file before the script or Read opens it.
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::vector<uint8_t> Read(const std::string& name) const {
    // A file that cannot be opened gives an empty vector, which ReadIconData then reports as
    // incomplete.
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The script's lines for the file.
  std::vector<std::string> Dump(const std::string& name) const { return Run("dump " + Quote(Path(name))); }
  // The JSON travels as one quoted shell argument, so its double quotes, spaces and backslashes
  // arrive unchanged. The script's output is dropped, but a non-zero exit still fails the test
  // inside Run.
  void MakeWith(const std::string& name, const std::string& json) const {
    Run("write " + Quote(Path(name)) + " " + Quote(json));
  }

private:
  // Between single quotes the shell takes everything literally except the single quote itself.
  // That one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  static std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  std::vector<std::string> Run(const std::string& args) const {
    const std::string command =
        "python3 " + Quote(std::string(kaviroTestSourceDir()) + "/reader/rules/tests/icondata.py") + " " +
        args;
    std::vector<std::string> lines;
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      std::string line;
      // fgets delivers at most 4095 characters at a time, so a long line arrives in pieces that
      // are joined until the newline comes. This matters here: a text of 70,000 letters is dumped
      // as 140,000 hex digits.
      while (std::fgets(buffer, sizeof buffer, p)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
          line.pop_back();
          lines.push_back(line);
          line.clear();
        }
      }
      // pclose waits for the script and returns its exit status, so an error in the script fails
      // the test even when the lines look right.
      EXPECT_EQ(::pclose(p), 0) << command;
    }
    return lines;
  }
  std::filesystem::path dir_;
};
#endif

// Splits at runs of white space, so an empty field would vanish and shift the later indexes. The
// fixed positions used below therefore rely on the script printing some word even for an empty
// name.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The parameters follow the order in which the file stores an icon: name, x, y, page, type, text,
// time.
IconRecord Icon(std::wstring name, float x, float y, int page, int type, std::wstring text, int64_t created) {
  IconRecord r;
  r.name = std::move(name);
  r.x = x;
  r.y = y;
  r.page = page;
  r.type = type;
  r.text = std::move(text);
  r.created = created;
  return r;
}

}  // namespace

TEST(IconDataFile, EmptyListIsFourBytesAndStringsTakeTheLengthLadder) {
  EXPECT_EQ(WriteIconData({}), (std::vector<uint8_t>{0, 0, 0, 0}));
  // The temporary vector lives until the end of this statement, so its pointer stays valid during
  // the call.
  const auto read = ReadIconData(WriteIconData({}).data(), 4);
  EXPECT_TRUE(read.complete);
  EXPECT_TRUE(read.icons.empty());

  struct Case {
    size_t length;
    std::vector<uint8_t> head;  // after 0xFF 0xFE 0xFF
  };
  // The length takes one byte up to 254. From 255 a 0xFF leads to 16 bits, low byte first, up to
  // 0xFFFD; from 0xFFFE a further 0xFFFF leads to 32 bits. 0xFFFE cannot use the 16-bit form,
  // because 0xFF followed by that word is the head that marks a wide string. 70000 is 0x11170,
  // hence 70 11 01 00.
  const Case cases[] = {{0, {0x00}},
                        {254, {0xFE}},
                        {255, {0xFF, 0xFF, 0x00}},
                        {0xFFFD, {0xFF, 0xFD, 0xFF}},
                        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    AppendArchiveString(out, std::wstring(c.length, L'가'));
    // The length counts UTF-16 units, and the test letter U+AC00 is one unit of two bytes.
    ASSERT_EQ(out.size(), 3 + c.head.size() + 2 * c.length) << c.length;
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), (std::vector<uint8_t>{0xFF, 0xFE, 0xFF}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 3, out.begin() + 3 + long(c.head.size())), c.head)
        << c.length;
    if (c.length) {
      // U+AC00 stored low byte first begins with 0x00, in the other order with 0xAC. The test for
      // a length is needed because an empty string has no byte here.
      EXPECT_EQ(out[3 + c.head.size()], 0x00) << "UTF-16 little-endian";
    }
  }
}

TEST(IconDataFile, TimeIsTheMarkerAndSixtyFourBitsAndAPlainTimeReads) {
  const auto bytes = WriteIconData({Icon(L"", 0, 0, 1, 1, L"", 0x1122334455667788LL)});
  // The count, the empty name (three head bytes and a zero length), x, y, page and type at four
  // bytes each, the empty text, and twelve bytes of time: 40 in all.
  ASSERT_EQ(bytes.size(), 4u + 4 + 16 + 4 + 12);
  const std::vector<uint8_t> tail(bytes.end() - 12, bytes.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0x0A, 0, 0, 0x80, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));

  // An older file: the time itself in 32 bits (sign-extended), and strings of the one-byte form.
  std::vector<uint8_t> old = {1, 0, 0, 0, 2, 'h', 'i'};
  const float x = 1.5f, y = -2.25f;
  const auto put32 = [&](uint32_t v) {
    // Shifting writes the low byte first whatever the byte order of the machine running the test.
    for (int i = 0; i < 4; ++i) old.push_back(uint8_t(v >> (8 * i)));
  };
  uint32_t bits;
  // memcpy takes over the float's bits; reading the float through an integer pointer would be
  // undefined behaviour.
  std::memcpy(&bits, &x, 4);
  put32(bits);
  std::memcpy(&bits, &y, 4);
  put32(bits);
  put32(7);
  put32(3);
  old.push_back(0);
  // As a signed 32-bit number this is -16. Its top bit is set as in the marker word, so the reader
  // has to compare the whole word and cannot go by the sign.
  put32(0xFFFFFFF0u);
  const auto read = ReadIconData(old.data(), old.size());
  ASSERT_TRUE(read.complete) << read.error;
  ASSERT_EQ(read.icons.size(), 1u);
  EXPECT_EQ(read.icons[0], Icon(L"hi", 1.5f, -2.25f, 7, 3, L"", -16));
}

TEST(IconDataFile, DamageKeepsTheIconsReadBeforeIt) {
  const std::vector<IconRecord> icons = {Icon(L"first", 10, 20, 2, 3, L"C:\\b1.dat", 1700000000),
                                         Icon(L"second", -5, 0, 4, 1, L"http://example.test/", 1700000001)};
  const auto bytes = WriteIconData(icons);
  const auto whole = ReadIconData(bytes.data(), bytes.size());
  ASSERT_TRUE(whole.complete);
  EXPECT_EQ(whole.icons, icons);

  // Every cut keeps the icons before it whole and reads no more.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    const auto read = ReadIconData(bytes.data(), cut);
    EXPECT_FALSE(read.complete) << cut;
    EXPECT_FALSE(read.error.empty()) << cut;
    // Every cut lacks at least the last byte of the second icon, so at most the first can be
    // whole. ASSERT keeps a failure from repeating over the remaining cuts.
    ASSERT_LE(read.icons.size(), 1u) << cut;
    if (!read.icons.empty()) {
      EXPECT_EQ(read.icons[0], icons[0]);
    }
  }

  struct Hostile {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each row after the first announces far more than its bytes can hold. The reader must compare a
  // count or length with the bytes left before it reserves memory or doubles the length into
  // bytes, since that product could itself overflow.
  const Hostile hostile[] = {
      {"nothing", {}},
      {"a count of 2^31", {0, 0, 0, 0x80, 0xFF, 0xFE, 0xFF, 0}},
      {"a count of 2^31 - 1", {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFE, 0xFF, 0}},
      {"a 32-bit length past the end",
       {1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
      {"a 64-bit length past the end",
       {1,    0,    0,    0,    0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Hostile& h : hostile) {
    // For the row without bytes data() may be null, so the reader has to accept a null pointer
    // with size 0.
    const auto read = ReadIconData(h.bytes.data(), h.bytes.size());
    EXPECT_FALSE(read.complete) << h.what;
    EXPECT_TRUE(read.icons.empty()) << h.what;
  }

  // The fixed seed gives the same 200 inputs in each run, so a failure can be repeated.
  std::mt19937 random(123);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> noise(random() % 300);
    for (auto& b : noise) b = uint8_t(random());
    const auto read = ReadIconData(noise.data(), noise.size());
    // The shortest icon takes 22 bytes: a one-byte name length, 16 bytes of numbers, a one-byte
    // text length and a plain 32-bit time. More icons than that quotient would mean reading past
    // the end.
    EXPECT_LE(read.icons.size(), noise.size() / 22);
  }
}

#ifndef _WIN32
TEST(IconDataFile, AnIndependentReaderAgrees) {
  if (!PythonIconFile::Available()) GTEST_SKIP() << "python3 is not installed";
  PythonIconFile files;
  files.Write("empty.dat", WriteIconData({}));
  EXPECT_EQ(files.Dump("empty.dat"), (std::vector<std::string>{"count 0 size 4 rest 0"}));

  // The lengths 254, 255 and 70000 make the writer use the three length forms in one file, and the
  // times include a negative one and one that needs more than 32 bits.
  const std::vector<IconRecord> icons = {
      Icon(L"", 0.5f, -3.25f, 1, 3, std::wstring(254, L'a'), 1700000000),
      Icon(std::wstring(255, L'가'), 640, 0, 2, 1, std::wstring(70000, L'z'), -1),
      Icon(L"판서 1", 12, 34, 200, 2, L"C:\\Board\\b1.dat", 0x7FFFFFFFFFLL)};
  files.Write("icons.dat", WriteIconData(icons));
  const auto lines = files.Dump("icons.dat");
  // The header line and one line for each icon; the indexes below depend on it.
  ASSERT_EQ(lines.size(), 4u);
  const auto bytes = WriteIconData(icons);
  EXPECT_EQ(lines[0], "count 3 size " + std::to_string(bytes.size()) + " rest 0");
  // name, its length, form and unit; x; y; page; type; text, its length and form; time and form
  const auto first = Words(lines[1]), second = Words(lines[2]), third = Words(lines[3]);
  ASSERT_EQ(first.size(), 13u);
  // The text's hex digits are taken from the line itself, so this comparison leaves them open and
  // checks only the length and form that follow.
  EXPECT_EQ(std::vector<std::string>(first.begin() + 1, first.end()),
            (std::vector<std::string>{"0", "byte", "2", "0.5", "-3.25", "1", "3", first[8], "254", "byte",
                                      "1700000000", "marker64"}));
  EXPECT_EQ((std::vector<std::string>{second[1], second[2], second[4], second[9], second[10], second[11]}),
            (std::vector<std::string>{"255", "word", "640.0", "70000", "dword", "-1"}));
  EXPECT_EQ(third[0], "ed8c90ec849c2031");  // "판서 1" in UTF-8
  EXPECT_EQ(third[8], "433a5c426f6172645c62312e646174");
  EXPECT_EQ(third[11], std::to_string(0x7FFFFFFFFFLL));

  // What the independent writer makes (with an older file's plain time) reads back equal.
  files.MakeWith(
      "python.dat",
      R"([{"name": "보드", "x": 1.5, "y": -7.0, "page": 9, "type": 3, "text": "C:\\b.dat", "created": 1234567},
                     {"name": "old", "x": 0, "y": 0, "page": 1, "type": 1, "text": "t", "created": -5, "old_time": true},
                     {"name": "ansi", "x": 2, "y": 2, "page": 2, "type": 2, "text": "x", "created": 1, "ansi": true}])");
  const auto made = files.Read("python.dat");
  const auto read = ReadIconData(made.data(), made.size());
  ASSERT_TRUE(read.complete) << read.error;
  // All three records must come out alike, whether the script wrote the time with its marker or
  // plainly, or the strings wide or in the one-byte form. The JSON escape turns the double
  // backslash of the raw literal into one, matching the path expected here.
  EXPECT_EQ(read.icons, (std::vector<IconRecord>{Icon(L"보드", 1.5f, -7, 9, 3, L"C:\\b.dat", 1234567),
                                                 Icon(L"old", 0, 0, 1, 1, L"t", -5),
                                                 Icon(L"ansi", 2, 2, 2, 2, L"x", 1)}));
  // Our own file back through our reader.
  const auto back = ReadIconData(bytes.data(), bytes.size());
  EXPECT_TRUE(back.complete);
  EXPECT_EQ(back.icons, icons);
}
#endif

TEST(IconPlacement, CentreInsertAndZoomKeepTheSpot) {
  // A 600 x 800 page at 100 % centred in a 1000 x 900 client (origin 200, 50), no scroll.
  IconView view;
  view.originX = 200;
  view.originY = 50;
  view.pageWidth = 600;
  view.pageHeight = 800;
  // The stored x counts from the page's left edge and y from its middle height: the point lies 300
  // right of the origin and 400 below it, which is half of 800, so y becomes 0.
  const auto centre = IconRecordPlaceAt(view, 200 + 300, 50 + 400);
  ASSERT_TRUE(centre);
  EXPECT_DOUBLE_EQ(centre->x, 300);  // half the page width at 100 %
  EXPECT_DOUBLE_EQ(centre->y, 0);
  EXPECT_EQ(IconWindowPoint(view, centre->x, centre->y), (IconPoint{500, 450}));

  // An icon at (100, -200): at 200 % (page 1200 x 1600, larger than the client: origin 0, 0)
  // it lies twice as far from the page's origin as at 100 %.
  const IconPoint at100 = *IconWindowPoint(view, 100, -200);
  // x is 200 + 100, and y is 50 + 400 - 200.
  EXPECT_EQ(at100, (IconPoint{300, 250}));
  IconView zoomed = view;
  zoomed.zoomPercent = 200;
  zoomed.originX = zoomed.originY = 0;
  zoomed.pageWidth = 1200;
  zoomed.pageHeight = 1600;
  zoomed.scrollX = 100;
  zoomed.scrollY = 300;
  const IconPoint at200 = *IconWindowPoint(zoomed, 100, -200);
  // Taking off the origin less the scroll leaves the distance on the page. At 200 % the point is
  // (100, 100); with the scroll of (100, 300) added back that is (200, 400), twice the (100, 200)
  // found at 100 %.
  EXPECT_EQ(at200.x - (zoomed.originX - zoomed.scrollX), 2 * (at100.x - view.originX));
  EXPECT_EQ(at200.y - (zoomed.originY - zoomed.scrollY), 2 * (at100.y - view.originY));
  // Scrolling moves the point by the scroll's change.
  IconView scrolled = zoomed;
  scrolled.scrollY += 20;
  EXPECT_EQ(IconWindowPoint(scrolled, 100, -200)->y, at200.y - 20);

  // Screen points count the client origin; two pages count from the spread's middle.
  IconView screen = view;
  screen.clientLeft = 30;
  screen.clientTop = 40;
  screen.twoPages = true;
  // With two pages x also counts from the middle, half of the width of 600, so the point 10 right
  // of it is stored as 10 and not as 310.
  const auto place = IconRecordPlaceAt(screen, 30 + 200 + 300 + 10, 40 + 50 + 400 - 8);
  EXPECT_DOUBLE_EQ(place->x, 10);
  EXPECT_DOUBLE_EQ(place->y, -8);
  EXPECT_EQ(IconWindowPoint(screen, 10, -8), (IconPoint{540, 482}));

  IconView none = view;
  // A zoom of 0 cannot be inverted, so both directions give nothing.
  none.zoomPercent = 0;
  EXPECT_FALSE(IconRecordPlaceAt(none, 10, 10));
  EXPECT_FALSE(IconWindowPoint(none, 10, 10));
  EXPECT_FALSE(IconWindowPoint(view, std::numeric_limits<double>::quiet_NaN(), 0));
  // 1e30 does not fit an int, and converting it would be undefined. The result is held at 2^28
  // either way, which leaves room to add offsets without overflow.
  EXPECT_EQ(IconWindowPoint(view, 1e30, -1e30), (IconPoint{1 << 28, -(1 << 28)}));
}

TEST(DrawLayerFile, ModesAndDocumentsBelowTheSkinFolder) {
  const std::wstring config = L"C:\\Users\\p\\AppData\\Kaviro\\Book\\";
  const std::wstring skin = L"D:\\Textbook";
  struct Case {
    int mode;
    std::wstring document;
    std::optional<std::wstring> path;
  };
  // Mode 1 has one file for every document. Modes 2 and 3 repeat the document's place below the
  // skin folder, compared without regard to case, and replace the last extension: c.v1.pdf gives
  // c.v1.data, and a bare name gains one. Textbook2 starts with the same letters but is no
  // subfolder, and any part that is "..", empty or holds a drive colon is refused, as it could
  // lead out of the config folder.
  const Case cases[] = {
      {1, L"anything.pdf", config + L"_LayerDraw.data"},
      {2, L"D:\\Textbook\\unit1\\lesson 2.pdf", config + L"unit1\\lesson 2.data"},
      {3, L"d:\\textbook\\a\\b\\c.v1.pdf", config + L"a\\b\\c.v1.data"},
      {3, L"D:\\Textbook\\top", config + L"top.data"},
      {3, L"D:\\Other\\x.pdf", std::nullopt},
      {3, L"D:\\Textbook2\\x.pdf", std::nullopt},
      {3, L"D:\\Textbook\\..\\x.pdf", std::nullopt},
      {3, L"D:\\Textbook\\a\\..\\..\\x.pdf", std::nullopt},
      {2, L"D:\\Textbook\\C:\\x.pdf", std::nullopt},
      {2, L"D:\\Textbook\\\\server\\x.pdf", std::nullopt},
      {2, L"D:\\Textbook\\", std::nullopt},
      {4, L"D:\\Textbook\\x.pdf", std::nullopt},
      {0, L"D:\\Textbook\\x.pdf", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto choice = ChooseDrawFilePath(c.mode, config, skin, c.document);
    // ASSERT makes sure that the expected path exists before it is dereferenced below.
    ASSERT_EQ(choice.has_value(), c.path.has_value())
        << c.mode << " " << std::string(c.document.begin(), c.document.end());
    if (choice) {
      EXPECT_EQ(choice->path, *c.path);
    }
  }
  // The folder keeps its closing backslash, so a file name can be appended directly.
  EXPECT_EQ(ChooseDrawFilePath(2, config, skin, L"D:\\Textbook\\unit1\\l.pdf")->folder, config + L"unit1\\");
  EXPECT_FALSE(ChooseDrawFilePath(1, L"", skin, L"x"));

  // Parents come first, because a folder can only be made inside one that exists; the base itself
  // is not listed.
  EXPECT_EQ(FolderLevelsToMake(config, config + L"a\\b\\"),
            (std::vector<std::wstring>{config + L"a", config + L"a\\b"}));
  // An empty list means that nothing has to be made, unlike the missing value below, which refuses
  // the target.
  EXPECT_EQ(FolderLevelsToMake(config, config), std::vector<std::wstring>{});
  EXPECT_FALSE(FolderLevelsToMake(config, L"C:\\Windows\\x\\"));
  EXPECT_FALSE(FolderLevelsToMake(config, config + L"a\\..\\..\\x"));
  EXPECT_FALSE(FolderLevelsToMake(config, config + L"E:\\x"));
}
