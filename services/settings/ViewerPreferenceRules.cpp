/*
 * Moves preferences between one record and abstract stores. The load reads named values from the
 * settings key, normalises many of them and leaves most fields alone when their value is absent;
 * the INI pass then works on the same record and mostly ignores values it cannot use. Some steps
 * depend on earlier ones: the resolution type is settled before the resolution, and the bold-glyph
 * switch before its table. Saving writes a subset of the fields back as DWORDs.
 */
#include "services/settings/ViewerPreferenceRules.h"

#include <climits>
#include <functional>

namespace kv::settings {

namespace {

// Negative counts as off, so a stored DWORD of 0xFFFFFFFF, which becomes -1 as an int, gives 0.
int flag(int v)
{
    return v > 0 ? 1 : 0;
}

// Expects lo <= hi.
int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// One DWORD value: absent leaves the field alone; present but of another type leaves the
// candidate (the current value) to the rule.
void loadInt(
    const PreferenceValueSource& key, const wchar_t* name, int& field,
    const std::function<int(int)>& rule = [](int v) { return v; })
{
    if (!key.hasValue(name))
        return;
    // Starting from the field means a failed read hands the current value to the rule, which can
    // still correct it.
    uint32_t value = static_cast<uint32_t>(field);
    key.readDWord(name, value);
    // The rule runs before the assignment, so a rule that looks at the record still sees the old
    // field; the tile sizes rely on this.
    field = rule(static_cast<int>(value));
}

void loadFlag(const PreferenceValueSource& key, const wchar_t* name, int& field)
{
    loadInt(key, name, field, flag);
}

// Position n names row n of the table, so BoldGlyph_1 fills row 0.
const wchar_t* const kBoldGlyphNames[10] = {
    L"BoldGlyph_1", L"BoldGlyph_2", L"BoldGlyph_3", L"BoldGlyph_4", L"BoldGlyph_5",
    L"BoldGlyph_6", L"BoldGlyph_7", L"BoldGlyph_8", L"BoldGlyph_9", L"BoldGlyph_10",
};

// Rebuilds the whole table through the given reader, which lets the settings key and the INI file
// share one routine. A row whose text is missing or malformed stays zero.
void fillBoldGlyphTable(ViewerPreferenceRecord& r,
                        const std::function<bool(const wchar_t*, std::wstring&)>& read)
{
    // Cleared first so that rows from an earlier load cannot mix with the new ones.
    for (BoldGlyphEntry& e : r.BoldGlyphTable)
        e = BoldGlyphEntry{};
    r.BoldGlyphTableSet = 1;
    bool found = false;
    for (int n = 0; n < 10; ++n) {
        std::wstring text;
        BoldGlyphEntry entry;
        if (read(kBoldGlyphNames[n], text) && !text.empty() && parseBoldGlyphEntry(text, entry)) {
            r.BoldGlyphTable[n] = entry;
            found = true;
        }
    }
    // One parsed row is enough to suppress all the defaults, even if the other nine are empty.
    if (!found) {
        static const BoldGlyphEntry defaults[5] = {{8, 200}, {10, 180}, {12, 160}, {14, 120}, {16, 108}};
        // The defaults fill rows 1 to 5, from {8, 200} to {16, 108}; rows 0 and 6 to 9 stay zero.
        for (int i = 0; i < 5; ++i)
            r.BoldGlyphTable[1 + i] = defaults[i];
    }
}

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// One "%d": blanks, a sign, at least one digit; saturates like the C library.
bool scanInt(const std::wstring& text, size_t& i, int& out)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    const size_t start = i;
    long long v = 0;
    // Capped at 2^32, which lies beyond both int limits, so the clamp below still gives the right
    // limit for either sign while v * 10 stays far from overflow.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        v = v * 10 + (text[i] - L'0') > 1LL << 32 ? 1LL << 32 : v * 10 + (text[i] - L'0');
    if (i == start)
        return false;
    v = negative ? -v : v;
    out = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    return true;
}

}  // namespace

// "8,200" gives 8 and 200. "8, 200" also passes because blanks before a number are skipped, but "8
// ,200" fails as the comma must follow the digits. Text after the second number is ignored.
bool parseBoldGlyphEntry(const std::wstring& text, BoldGlyphEntry& entry)
{
    size_t i = 0;
    BoldGlyphEntry e;
    if (!scanInt(text, i, e.sizeLimit) || i >= text.size() || text[i] != L',')
        return false;
    ++i;
    if (!scanInt(text, i, e.gainPercent))
        return false;
    // Assigned only once both numbers are read, so a failed parse leaves the caller's entry as it
    // was.
    entry = e;
    return true;
}

void loadViewerPreferences(ViewerPreferenceRecord& r, const PreferenceValueSource& key,
                           PreferenceEnvironment& env)
{
    // Background colour: each component absent keeps the current one; out of range is 40.
    int rgb[3] = {static_cast<int>(r.BKColor & 0xFF), static_cast<int>((r.BKColor >> 8) & 0xFF),
                  static_cast<int>((r.BKColor >> 16) & 0xFF)};
    const wchar_t* const rgbNames[3] = {L"BKColorR", L"BKColorG", L"BKColorB"};
    for (int i = 0; i < 3; ++i) {
        loadInt(key, rgbNames[i], rgb[i]);
        if (rgb[i] < 0 || rgb[i] > 255)
            rgb[i] = 40;
    }
    // Each component is within 0 to 255 here, so the shifted bytes cannot overlap: red 255, green
    // 128, blue 0 give 0x0080FF.
    r.BKColor = static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8 |
                static_cast<uint32_t>(rgb[2]) << 16;

    // Out-of-range values are pulled to the nearest limit: a stored 250 becomes 100.
    loadInt(key, L"PageMargin", r.PageMargin, [](int v) { return clampInt(v, 0, 100); });
    loadFlag(key, L"DrawCenterShadow", r.DrawCenterShadow);
    loadInt(key, L"CenterShadowSize", r.CenterShadowSize);
    loadFlag(key, L"DrawVolumeEffect", r.DrawVolumeEffect);
    loadInt(key, L"SlideShowInterval", r.SlideShowInterval, [](int v) { return clampInt(v, 1000, 30000); });
    loadFlag(key, L"SlideShowRepeat", r.SlideShowRepeat);
    loadFlag(key, L"FullScreenScroller", r.FullScreenScroller);
    // Must follow the load above, as it overrides whatever the key holds.
    if (env.osMajorVersion() < 5)
        r.FullScreenScroller = 0;
    loadFlag(key, L"DeviceResolutionType", r.DeviceResolutionType);

    const int screenDpi = env.screenDpiX();
    float dpi = r.DeviceResolution;
    // Type 1 takes the stored resolution, or keeps the current one if that is absent or not a
    // DWORD; type 0 takes the screen's.
    if (r.DeviceResolutionType == 1) {
        if (key.hasValue(L"DeviceResolution")) {
            uint32_t value = 0;
            if (key.readDWord(L"DeviceResolution", value))
                dpi = static_cast<float>(value);
        }
    } else if (r.DeviceResolutionType == 0) {
        dpi = static_cast<float>(screenDpi);
    }
    // Applied whatever the source: 20 becomes 36 and 600 becomes 360.
    r.DeviceResolution = dpi < 36.0f ? 36.0f : dpi > 360.0f ? 360.0f : dpi;

    // hasAntialias is tested first because antialias and setAntialias need an engine behind them.
    if (env.hasAntialias() && key.hasValue(L"Antialias")) {
        // Starting from the engine's present setting means a value of the wrong type just sets
        // that same state again.
        uint32_t value = env.antialias() ? 1 : 0;
        key.readDWord(L"Antialias", value);
        env.setAntialias(value != 0 ? "yes" : "no");
    }

    // Here and in the next rules an unknown value becomes the number just past the valid range,
    // which is also the record's default: a stored 0 or 9 gives view mode 5.
    loadInt(key, L"DefaultViewMode", r.DefaultViewMode, [](int v) { return v >= 1 && v <= 4 ? v : 5; });
    loadInt(key, L"DefaultPageTurnMode", r.DefaultPageTurnMode,
            [](int v) { return v >= 0 && v <= 3 ? v : 4; });
    loadInt(key, L"DefaultPageTurnDir", r.DefaultPageTurnDir, [](int v) { return v >= 0 && v <= 3 ? v : 4; });
    loadInt(key, L"AutoPageFace", r.AutoPageFace);
    loadInt(key, L"StartAtLeft", r.StartAtLeft, [](int v) { return v == 0 || v == 1 ? v : 2; });
    loadInt(key, L"ReadingOrder", r.ReadingOrder, [](int v) { return v == 0 || v == 1 ? v : 2; });
    loadInt(key, L"MaxBitmapGlyph", r.MaxBitmapGlyph, [](int v) { return clampInt(v, 1, 120); });
    loadFlag(key, L"DrawBookmarkTags", r.DrawBookmarkTags);
    loadFlag(key, L"AutoSaveBookmark", r.AutoSaveBookmark);
    loadFlag(key, L"ShowSplash", r.ShowSplash);
    loadFlag(key, L"ShowPageTurnHandle", r.ShowPageTurnHandle);
    loadInt(key, L"ScrollSize", r.ScrollSize);
    loadInt(key, L"ScrollDelay", r.ScrollDelay);
    loadInt(key, L"PageTurnStep", r.PageTurnStep);
    loadFlag(key, L"PageTurnShowBackSide", r.PageTurnShowBackSide);
    loadInt(key, L"PageTurnDrawShadow", r.PageTurnDrawShadow);
    loadInt(key, L"PageTurnShadowSize", r.PageTurnShadowSize);
    loadInt(key, L"PageTurnStepDelay", r.PageTurnStepDelay);
    loadInt(key, L"PageTurnStepTimeout", r.PageTurnStepTimeout);
    loadInt(key, L"PageTurnMinMouseMove", r.PageTurnMinMouseMove);
    loadInt(key, L"PageTurnMinMouseDist", r.PageTurnMinMouseDist);
    loadFlag(key, L"BoldSmallGlyph", r.BoldSmallGlyph);

    // Depends on the flag loaded just above. Both branches mark the table as set, so off means a
    // table of zero rows, not an unset one.
    if (r.BoldSmallGlyph) {
        fillBoldGlyphTable(
            r, [&](const wchar_t* name, std::wstring& text) { return key.readString(name, text); });
    } else {
        for (BoldGlyphEntry& e : r.BoldGlyphTable)
            e = BoldGlyphEntry{};
        r.BoldGlyphTableSet = 1;
    }

    // An unusable size is dropped, not clamped: a stored 50 leaves the current width.
    loadInt(key, L"TileWidth", r.TileWidth, [&r](int v) { return v >= 100 && v <= 1024 ? v : r.TileWidth; });
    loadInt(key, L"TileHeight", r.TileHeight,
            [&r](int v) { return v >= 100 && v <= 1024 ? v : r.TileHeight; });
    // Reset before reading, so unlike most fields an absent, zero or wrongly typed value gives 5
    // and not the previous setting.
    r.MaxPageImageSizeMB = 5;
    if (key.hasValue(L"MaxPageImageSizeMB")) {
        uint32_t value = 5;
        key.readDWord(L"MaxPageImageSizeMB", value);
        // Counted in megabytes; a value past the signed range is held at its top.
        if (value >= 1)
            r.MaxPageImageSizeMB = value > INT_MAX ? INT_MAX : static_cast<int>(value);
    }
    if (key.hasValue(L"UseGdiplsDev")) {
        loadInt(key, L"UseGdiplsDev", r.UseGdiplsDev);
        // The interpolation mode is looked up only when UseGdiplsDev is present in the key and
        // ends up non-zero.
        if (r.UseGdiplsDev != 0)
            loadInt(key, L"GdiplsInterpolationMode", r.GdiplsInterpolationMode);
    }
    if (key.hasValue(L"LastViewFit")) {
        uint32_t value = 0;
        key.readDWord(L"LastViewFit", value);
        // The cast brings back negative numbers: -1 is saved as 0xFFFFFFFF and returns as -1.
        r.LastViewFit = static_cast<int>(value);
    }
}

void applyIniPreferences(ViewerPreferenceRecord& r, const PreferenceIniSource& ini)
{
    // The colour is taken as a whole. If one component is missing (-1) or above 255, the other two
    // are ignored as well.
    const int red = ini.getInt(L"BKColorR", -1), green = ini.getInt(L"BKColorG", -1),
              blue = ini.getInt(L"BKColorB", -1);
    if (red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255)
        r.BKColor = static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
                    static_cast<uint32_t>(blue) << 16;

    // The absent mark -1 lies outside every range passed below, so one test covers both missing
    // and unusable values. Nothing is clamped: PageMargin=150 keeps the current margin, where the
    // settings key would give 100.
    auto inRange = [&](const wchar_t* name, int& field, int lo, int hi) {
        const int v = ini.getInt(name, -1);
        if (v >= lo && v <= hi)
            field = v;
    };
    auto nonNegative = [&](const wchar_t* name, int& field) {
        const int v = ini.getInt(name, -1);
        if (v >= 0)
            field = v;
    };
    // A negative number cannot switch a flag off here, because it reads as absent; only 0 does.
    auto asFlag = [&](const wchar_t* name, int& field) {
        const int v = ini.getInt(name, -1);
        if (v >= 0)
            field = flag(v);
    };

    inRange(L"PageMargin", r.PageMargin, 0, 100);
    asFlag(L"DrawCenterShadow", r.DrawCenterShadow);
    nonNegative(L"CenterShadowSize", r.CenterShadowSize);
    asFlag(L"DrawVolumeEffect", r.DrawVolumeEffect);
    inRange(L"SlideShowInterval", r.SlideShowInterval, 1000, 30000);
    asFlag(L"SlideShowRepeat", r.SlideShowRepeat);
    asFlag(L"FullScreenScroller", r.FullScreenScroller);
    asFlag(L"DeviceResolutionType", r.DeviceResolutionType);
    // Tests the type as it now stands, whether this INI set it or it was already in the record.
    if (r.DeviceResolutionType == 1) {
        const int v = ini.getInt(L"DeviceResolution", -1);
        if (v >= 36 && v <= 360)
            r.DeviceResolution = static_cast<float>(v);
    }
    // The absent mark is -999 because 0 and -1 must count as present here: both turn into 5.
    int v = ini.getInt(L"DefaultViewMode", -999);
    if (v != -999)
        r.DefaultViewMode = v >= 1 && v <= 4 ? v : 5;
    // Negative means absent for this field and the next, while a value above 3 becomes 4: 7 gives
    // 4.
    v = ini.getInt(L"DefaultPageTurnMode", -1);
    if (v >= 0)
        r.DefaultPageTurnMode = v > 3 ? 4 : v;
    v = ini.getInt(L"DefaultPageTurnDir", -1);
    if (v >= 0)
        r.DefaultPageTurnDir = v > 3 ? 4 : v;
    nonNegative(L"AutoPageFace", r.AutoPageFace);
    v = ini.getInt(L"StartAtLeft", -999);
    if (v != -999)
        r.StartAtLeft = v == 0 || v == 1 ? v : 2;
    v = ini.getInt(L"ReadingOrder", -999);
    if (v != -999)
        r.ReadingOrder = v == 0 || v == 1 ? v : 2;
    inRange(L"MaxBitmapGlyph", r.MaxBitmapGlyph, 1, 120);
    asFlag(L"AutoGlyphFillMode", r.AutoGlyphFillMode);
    asFlag(L"DrawBookmarkTags", r.DrawBookmarkTags);
    asFlag(L"AutoSaveBookmark", r.AutoSaveBookmark);
    asFlag(L"ShowSplash", r.ShowSplash);
    asFlag(L"ShowPageTurnHandle", r.ShowPageTurnHandle);
    nonNegative(L"ScrollSize", r.ScrollSize);
    nonNegative(L"ScrollDelay", r.ScrollDelay);
    nonNegative(L"PageTurnStep", r.PageTurnStep);
    asFlag(L"PageTurnShowBackSide", r.PageTurnShowBackSide);
    nonNegative(L"PageTurnDrawShadow", r.PageTurnDrawShadow);
    nonNegative(L"PageTurnShadowSize", r.PageTurnShadowSize);
    nonNegative(L"PageTurnStepDelay", r.PageTurnStepDelay);
    nonNegative(L"PageTurnStepTimeout", r.PageTurnStepTimeout);
    nonNegative(L"PageTurnMinMouseMove", r.PageTurnMinMouseMove);
    nonNegative(L"PageTurnMinMouseDist", r.PageTurnMinMouseDist);
    asFlag(L"BoldSmallGlyph", r.BoldSmallGlyph);
    // Runs whenever the flag is on, even if the INI does not name it, so the table then comes from
    // this INI or the defaults and replaces the rows loaded earlier.
    if (r.BoldSmallGlyph)
        fillBoldGlyphTable(r, [&](const wchar_t* name, std::wstring& text) {
            // An absent row shows up as empty text, which the reader reports as not found.
            text = ini.getString(name);
            return !text.empty();
        });
    // Passing the current value as the default keeps it when the INI has no such entry.
    r.UseGdiplsDev = ini.getInt(L"UseGdiplsDev", r.UseGdiplsDev);
}

void saveViewerPreferences(ViewerPreferenceRecord& r, PreferenceValueSink& key)
{
    // The reverse of the packing in the load: 0x0080FF is written as 255, 128 and 0.
    key.writeDWord(L"BKColorR", r.BKColor & 0xFF);
    key.writeDWord(L"BKColorG", (r.BKColor >> 8) & 0xFF);
    key.writeDWord(L"BKColorB", (r.BKColor >> 16) & 0xFF);
    // Negative ints keep their bit pattern in the DWORD, and the load's cast restores them. Fields
    // without a line here, such as ScrollSize, leave the key untouched.
    auto put = [&](const wchar_t* name, int v) { key.writeDWord(name, static_cast<uint32_t>(v)); };
    put(L"PageMargin", r.PageMargin);
    put(L"DrawCenterShadow", r.DrawCenterShadow);
    put(L"DrawVolumeEffect", r.DrawVolumeEffect);
    put(L"ShowPageTurnHandle", r.ShowPageTurnHandle);
    put(L"SlideShowInterval", r.SlideShowInterval);
    put(L"SlideShowRepeat", r.SlideShowRepeat);
    put(L"FullScreenScroller", r.FullScreenScroller);
    put(L"DeviceResolutionType", r.DeviceResolutionType);
    // Converting a negative float to an unsigned integer is undefined, so it is raised to 0 first.
    // The fraction is then cut off: 96.7 is stored as 96.
    const float dpi = r.DeviceResolution > 0.0f ? r.DeviceResolution : 0.0f;
    const uint32_t wholeDpi = static_cast<uint32_t>(dpi);
    r.DeviceResolution = static_cast<float>(wholeDpi);
    key.writeDWord(L"DeviceResolution", wholeDpi);
    put(L"DefaultViewMode", r.DefaultViewMode);
    put(L"DefaultStartAtLeft", r.StartAtLeft);
    put(L"DefaultReadingOrder", r.ReadingOrder);
    put(L"DefaultPageTurnMode", r.DefaultPageTurnMode);
    put(L"DefaultPageTurnDir", r.DefaultPageTurnDir);
    put(L"MaxBitmapGlyph", r.MaxBitmapGlyph);
    put(L"DrawBookmarkTags", r.DrawBookmarkTags);
    put(L"ShowSplash", r.ShowSplash);
    put(L"BoldSmallGlyph", r.BoldSmallGlyph);
    put(L"LastViewFit", r.LastViewFit);
}

}  // namespace kv::settings
