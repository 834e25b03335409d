/*
 * Rules for command IDs, command texts, usage profiles and registry storage, worked out on plain
 * values without calling Windows. WriteProfileArchive and ReadProfileArchive share one byte layout
 * and must change together. The registry functions cut an image into chunks, name the key and
 * value for each chunk, and format a running checksum as text. State is kept only in the checksum,
 * whose result depends on the order of the bytes fed to it.
 */
#include "toolkit/foundation/rules/CommandRules.h"

#include <cstdio>

namespace kv::toolkit {

namespace {

// Each byte becomes the character of the same value; the unsigned cast keeps bytes above 0x7F from
// being sign-extended.
std::wstring Widen(const char* s) {
  std::wstring out;
  while (*s) out += wchar_t(static_cast<unsigned char>(*s++));
  return out;
}

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// Low byte first, as ByteCursor reads it: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Bytes read front to back; every read fails once the data is used up.
class ByteCursor {
public:
  ByteCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Read(uint64_t& v, size_t n) {
    // m_pos never passes m_size, so this subtraction cannot wrap, whereas adding n to the position
    // could. A failed read moves nothing.
    if (m_size - m_pos < n) return false;
    v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t(m_data[m_pos + i]) << (8 * i);
    m_pos += n;
    return true;
  }
  bool ReadU32(uint32_t& v) {
    uint64_t w;
    if (!Read(w, 4)) return false;
    v = uint32_t(w);
    return true;
  }
  bool Skip(uint64_t n) {
    // Compared in 64 bits before n is narrowed to size_t, so a huge length is refused rather than
    // cut down.
    if (m_size - m_pos < n) return false;
    m_pos += size_t(n);
    return true;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Skips a string in the class library's archive form (either character size), the way the
// archive's string reader reads its length.
bool SkipArchiveString(ByteCursor& in) {
  uint64_t b, w, dw, q;
  uint64_t charSize = 1;
  if (!in.Read(b, 1)) return false;
  if (b < 0xFF) return in.Skip(b);
  if (!in.Read(w, 2)) return false;
  // 0xFFFE marks two-byte characters, and the length then starts again from its one-byte form. FF
  // FE FF 05 means five wide characters, so ten bytes are skipped.
  if (w == 0xFFFE) {
    charSize = 2;
    if (!in.Read(b, 1)) return false;
    if (b < 0xFF) return in.Skip(b * 2);
    if (!in.Read(w, 2)) return false;
  }
  // An all-ones value sends the reader on to the next wider length. FF 2C 01 is a 16-bit length of
  // 300.
  if (w < 0xFFFF) return in.Skip(w * charSize);
  if (!in.Read(dw, 4)) return false;
  if (dw < 0xFFFFFFFF) return in.Skip(dw * charSize);
  if (!in.Read(q, 8)) return false;
  // A length this large can never fit in the data; the product must not wrap.
  if (q > (uint64_t(1) << 62)) return false;
  return in.Skip(q * charSize);
}

}  // namespace

std::wstring FormatToolkitVersion(uint32_t version, wchar_t sep) {
  char buf[64];
  // Character 1 stands in for the separator, since sep is wide and the buffer is narrow; the
  // digits never contain it. 0x01020304 with a dot gives 1.2.3.4.
  std::snprintf(buf, sizeof buf, "%u%c%u%c%u%c%u", (version >> 24) & 0xFF, 1, (version >> 16) & 0xFF, 1,
                (version >> 8) & 0xFF, 1, version & 0xFF);
  std::wstring out = Widen(buf);
  for (auto& c : out)
    if (c == 1) c = sep;
  return out;
}

bool IsSystemCommandId(uint32_t id) { return id >= 0xF000 && id <= 0xF1EF; }
bool IsWindowListCommandId(uint32_t id) { return id >= 0xFF00 && id <= 0xFF09; }
bool IsReservedCommandId(uint32_t id) {
  return (id >= 0xE110 && id <= 0xE11F) || (id >= 0xE210 && id <= 0xE21F) || IsSystemCommandId(id) ||
         IsWindowListCommandId(id);
}
// Zero is refused, and so is the upper half, which would be negative as a signed 32-bit number.
bool IsValidCommandId(uint32_t id) { return id != 0 && id < 0x80000000u; }

uint32_t ChooseFreeCommandId(bool profileEmpty, const std::function<bool(uint32_t)>& inUse) {
  if (profileEmpty) return 0xFFFE;
  // Searches downwards and stops after 1, so the unsigned counter never wraps; 0 means that every
  // ID is taken. Reserved ranges are passed over only if inUse reports them.
  for (uint32_t id = 0xFFFE; id >= 1; --id)
    if (!inUse(id)) return id;
  return 0;
}

uint32_t UsagePercent(uint32_t count, uint32_t total) {
  if (total == 0) return 0;
  // The product is taken in 64 bits, as count * 100 overflows 32 bits from about 43 million. The
  // result is rounded down: 2 of 3 gives 66.
  return uint32_t(uint64_t(count) * 100 / total);
}

std::wstring TrimBlanks(const std::wstring& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

PromptAndTip SplitStringResource(const std::wstring& text) {
  std::wstring s;
  for (wchar_t c : text) {
    if (c == L'\r') continue;
    s += c == L'\t' ? L' ' : c;
  }
  // Trimming before the search keeps a trailing line feed from counting as the separator. "Open a
  // file\nOpen" splits into status and tip, while "Open\n" gives a status only.
  s = TrimBlanks(s);
  PromptAndTip out;
  const size_t lf = s.rfind(L'\n');
  if (lf == std::wstring::npos) {
    out.status = s;
  } else {
    out.status = TrimBlanks(s.substr(0, lf));
    out.tip = TrimBlanks(s.substr(lf + 1));
  }
  return out;
}

MenuAndAccel SplitMenuText(const std::wstring& text) {
  std::wstring s;
  for (wchar_t c : text)
    if (c != L'\r' && c != L'\n') s += c;
  s = TrimBlanks(s);
  MenuAndAccel out;
  // The last tab divides the text: "&Open\tCtrl+O" gives "&Open" and "Ctrl+O". Earlier tabs stay
  // in the menu part.
  const size_t tab = s.rfind(L'\t');
  if (tab == std::wstring::npos) {
    out.menu = s;
  } else {
    out.menu = TrimBlanks(s.substr(0, tab));
    out.accel = TrimBlanks(s.substr(tab + 1));
  }
  return out;
}

std::wstring ProfileArchiveHeader() {
  return L"Sol-vane (v. " + FormatToolkitVersion(kToolkitVersion, L'.') + L") command profile";
}

std::vector<uint8_t> WriteProfileArchive(uint32_t totalUsage,
                                         const std::vector<std::pair<uint32_t, uint32_t>>& counts) {
  std::vector<uint8_t> out;
  const std::wstring header = ProfileArchiveHeader();
  // The header is far shorter than 255 characters: the one-byte length form.
  out.push_back(0xFF);
  out.push_back(0xFE);
  out.push_back(0xFF);
  out.push_back(uint8_t(header.size()));
  for (wchar_t c : header) {
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(uint32_t(c) >> 8));
  }
  // This and the next four values are the reader's fixed[5]; it checks only the second, the short
  // version.
  PutU32(out, kToolkitVersion);
  PutU32(out, kToolkitShortVersion);
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, totalUsage);
  for (const auto& [id, count] : counts) {
    PutU32(out, id);
    PutU32(out, count);
  }
  // A zero ID ends the list, so counts must not contain one: the reader would stop there and
  // ignore what follows.
  PutU32(out, 0);
  return out;
}

ProfileArchiveResult ReadProfileArchive(const uint8_t* data, size_t size,
                                        const std::function<void(uint32_t)>& setTotal,
                                        const std::function<void(uint32_t, uint32_t)>& setCount) {
  ByteCursor in(data, size);
  if (!SkipArchiveString(in)) return ProfileArchiveResult::Truncated;
  uint32_t fixed[5];
  for (auto& v : fixed)
    if (!in.ReadU32(v)) return ProfileArchiveResult::Truncated;
  // Checked before either callback runs, so a profile of another version changes nothing.
  if (fixed[1] != kToolkitShortVersion) return ProfileArchiveResult::WrongVersion;
  uint32_t total;
  if (!in.ReadU32(total)) return ProfileArchiveResult::Truncated;
  setTotal(total);
  for (;;) {
    uint32_t id, count;
    if (!in.ReadU32(id)) return ProfileArchiveResult::Truncated;
    if (id == 0) return ProfileArchiveResult::Complete;
    if (!in.ReadU32(count)) return ProfileArchiveResult::Truncated;
    // Entries are handed over as they are read, so a Truncated result can follow after the total
    // and some counts were applied. A caller that needs all or nothing must collect them first.
    setCount(id, count);
  }
}

void RegistryChecksum::Reset() {
  for (auto& l : m_lanes) l = 0;
  m_pos = 0;
}

void RegistryChecksum::Update(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Bytes go to the four lanes in turn, and m_pos carries over between calls, so splitting the
    // input differently gives the same sum. After 01 02 03 04 05, lane 0 holds (1 << 4) + 5 =
    // 0x15.
    uint32_t h = (m_lanes[m_pos] << 4) + bytes[i];
    const uint32_t g = h & 0xF0000000u;
    // Folds the top four bits back in and clears them, so the next shift by four loses nothing.
    if (g) h = h ^ (g >> 24) ^ g;
    m_lanes[m_pos] = h;
    m_pos = (m_pos + 1) & 3;
  }
}

// Sixteen hex pairs, high byte of each lane first: a lane of 0x15 reads 00 00 00 15.
std::wstring RegistryChecksum::Text() const {
  std::string s;
  char buf[32];
  for (int i = 0; i < 4; ++i) {
    const uint32_t l = m_lanes[i];
    std::snprintf(buf, sizeof buf, "%s%02X %02X %02X %02X", i ? " " : "", unsigned(l >> 24),
                  unsigned((l >> 16) & 0xFF), unsigned((l >> 8) & 0xFF), unsigned(l & 0xFF));
    s += buf;
  }
  return Widen(s.c_str());
}

size_t RegistryChunkCount(size_t imageSize) {
  // Rounds up, so a partial last chunk counts and an empty image has none.
  return (imageSize + kRegistryChunkSize - 1) / kRegistryChunkSize;
}

size_t RegistryChunkLength(size_t imageSize, size_t chunk) {
  // Also keeps the subtraction below from wrapping for a chunk past the end.
  if (chunk >= RegistryChunkCount(imageSize)) return 0;
  const size_t left = imageSize - chunk * kRegistryChunkSize;
  return left < kRegistryChunkSize ? left : kRegistryChunkSize;
}

std::wstring RegistryBlockKeyName(size_t chunk) {
  char buf[32];
  // Neighbouring chunks share a key, as the division drops the remainder. The cast matches %lX,
  // because size_t can be wider than unsigned long.
  std::snprintf(buf, sizeof buf, "block_0x%08lX",
                static_cast<unsigned long>(chunk / kRegistryChunksPerBlock));
  return Widen(buf);
}

// The number counts through the whole image and does not restart in each block key.
std::wstring RegistryChunkValueName(size_t chunk) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "data_0x%08lX", static_cast<unsigned long>(chunk));
  return Widen(buf);
}

std::wstring RegistryGeneratorText() {
  return L"Sol-vane v. " + FormatToolkitVersion(kToolkitVersion, L'.') + L" registry archiver";
}

// One underscore per replaced character, so the length stays and different paths can become equal:
// A?B and A*B both give A_B. Backslashes are kept as key separators.
std::wstring MangleRegistryPath(const std::wstring& path) {
  std::wstring out = path;
  for (auto& c : out)
    if (c == L'\r' || c == L'\t' || c == L'\n' || c == L'?' || c == L'*') c = L'_';
  return out;
}

std::wstring MakeProfileRegistryPath(const std::wstring& company, const std::wstring& product,
                                     const std::wstring& profile, const std::wstring& section) {
  return MangleRegistryPath(L"Software\\" + company + L"\\" + product + L"\\Solvane242\\Profiles\\" +
                            profile + L"\\" + section);
}

std::wstring MakeCommandManagerRegistryPath(const std::wstring& company, const std::wstring& product,
                                            const std::wstring& profile) {
  return MakeProfileRegistryPath(company, product, profile, L"CommandManager");
}

}  // namespace kv::toolkit
