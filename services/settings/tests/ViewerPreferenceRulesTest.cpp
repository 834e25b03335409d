#include "services/settings/ViewerPreferenceRules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

using namespace kv::settings;

namespace {

// A settings key in memory: DWORD values and strings.
struct FakeKey : PreferenceValueSource, PreferenceValueSink
{
    std::map<std::wstring, std::variant<uint32_t, std::wstring>> values;
    // Names in the order they were written, repeats included; the map above sorts its keys and
    // would lose both.
    std::vector<std::wstring> written;

    bool hasValue(const wchar_t* name) const override { return values.count(name) != 0; }
    // A value of the wrong type fails like a missing one and leaves the output untouched, although
    // hasValue still answers true for it. The load rules can tell those two cases apart.
    bool readDWord(const wchar_t* name, uint32_t& value) const override
    {
        auto it = values.find(name);
        if (it == values.end() || !std::holds_alternative<uint32_t>(it->second))
            return false;
        value = std::get<uint32_t>(it->second);
        return true;
    }
    // An empty string counts as not read, as does a value of another type.
    bool readString(const wchar_t* name, std::wstring& text) const override
    {
        auto it = values.find(name);
        if (it == values.end() || !std::holds_alternative<std::wstring>(it->second) ||
            std::get<std::wstring>(it->second).empty())
            return false;
        text = std::get<std::wstring>(it->second);
        return true;
    }
    void writeDWord(const wchar_t* name, uint32_t value) override
    {
        values[name] = value;
        written.push_back(name);
    }
};

struct FakeEnv : PreferenceEnvironment
{
    // The defaults describe an ordinary system, so a test changes only the property it is about.
    int major = 10, dpi = 120;
    bool engine = true, aa = true;
    std::string lastSet;
    int osMajorVersion() const override { return major; }
    int screenDpiX() const override { return dpi; }
    bool hasAntialias() const override { return engine; }
    bool antialias() const override { return aa; }
    // Keeps the text for the test to inspect and updates the flag that antialias() reports; any
    // text but "yes" turns it off.
    void setAntialias(const char* text) override
    {
        lastSet = text;
        aa = lastSet == "yes";
    }
};

struct FakeIni : PreferenceIniSource
{
    std::map<std::wstring, std::wstring> values;
    // Missing and empty entries give the default. Other text goes to std::stoi, which throws when
    // it does not start with a number, so test data for integer keys must be numeric.
    int getInt(const wchar_t* key, int def) const override
    {
        auto it = values.find(key);
        return it == values.end() || it->second.empty() ? def : std::stoi(it->second);
    }
    std::wstring getString(const wchar_t* key) const override
    {
        auto it = values.find(key);
        return it == values.end() ? std::wstring() : it->second;
    }
};

// Loads into a fresh record, so absent values show the record's own defaults. The environment is
// taken by value: a setAntialias call reaches only the copy, and a test that wants to see it must
// call loadViewerPreferences itself.
ViewerPreferenceRecord Load(FakeKey& key, FakeEnv env = FakeEnv())
{
    ViewerPreferenceRecord r;
    loadViewerPreferences(r, key, env);
    return r;
}

}  // namespace

TEST(ViewerPreferenceRules, LoadClampsReplacesAndKeeps)
{
    struct Case
    {
        const wchar_t* name;
        uint32_t stored;
        // A pointer to member lets one table cover many fields.
        int ViewerPreferenceRecord::*field;
        int expected;
    } cases[] = {
        {L"SlideShowInterval", 500, &ViewerPreferenceRecord::SlideShowInterval, 1000},
        {L"AutoSaveBookmark", 7, &ViewerPreferenceRecord::AutoSaveBookmark, 1},
        {L"SlideShowInterval", 40000, &ViewerPreferenceRecord::SlideShowInterval, 30000},
        {L"PageMargin", 150, &ViewerPreferenceRecord::PageMargin, 100},
        {L"PageMargin", static_cast<uint32_t>(-3), &ViewerPreferenceRecord::PageMargin, 0},
        {L"DefaultViewMode", 0, &ViewerPreferenceRecord::DefaultViewMode, 5},
        {L"DefaultViewMode", 3, &ViewerPreferenceRecord::DefaultViewMode, 3},
        {L"StartAtLeft", 7, &ViewerPreferenceRecord::StartAtLeft, 2},
        {L"ReadingOrder", 1, &ViewerPreferenceRecord::ReadingOrder, 1},
        {L"DefaultPageTurnDir", 9, &ViewerPreferenceRecord::DefaultPageTurnDir, 4},
        {L"MaxBitmapGlyph", 0, &ViewerPreferenceRecord::MaxBitmapGlyph, 1},
        {L"DrawVolumeEffect", 7, &ViewerPreferenceRecord::DrawVolumeEffect, 1},
        {L"PageTurnDrawShadow", 7, &ViewerPreferenceRecord::PageTurnDrawShadow, 7},
        {L"TileWidth", 50, &ViewerPreferenceRecord::TileWidth, 600},
        {L"TileWidth", 2000, &ViewerPreferenceRecord::TileWidth, 600},
        {L"TileHeight", 512, &ViewerPreferenceRecord::TileHeight, 512},
        {L"MaxPageImageSizeMB", 0, &ViewerPreferenceRecord::MaxPageImageSizeMB, 5},
        {L"LastViewFit", 2, &ViewerPreferenceRecord::LastViewFit, 2},
    };
    // A new key for each row keeps rows with the same name apart. Some fields clamp to the nearest
    // limit (interval 500 becomes 1000, 40000 becomes 30000), others fall back to a fixed value
    // (tile width 2000 becomes 600), and PageTurnDrawShadow keeps its 7. The stored DWORD for -3
    // is read as signed, so the margin becomes 0, not 100.
    for (const Case& c : cases) {
        FakeKey key;
        key.values[c.name] = c.stored;
        EXPECT_EQ(Load(key).*c.field, c.expected) << std::wstring(c.name).size() << " " << c.stored;
    }
}

TEST(ViewerPreferenceRules, WrongTypesAndAbsentValues)
{
    FakeKey key;
    key.values[L"PageMargin"] = std::wstring(L"12");
    key.values[L"LastViewFit"] = std::wstring(L"3");  // present, wrong type: the candidate 0
    ViewerPreferenceRecord r;
    r.PageMargin = 9;
    // Absent values are not handled alike: this 77 is replaced by 5, while the PageMargin of 9
    // above survives its unusable string.
    r.MaxPageImageSizeMB = 77;
    FakeEnv env;
    loadViewerPreferences(r, key, env);
    EXPECT_EQ(r.PageMargin, 9);
    EXPECT_EQ(r.LastViewFit, 0);
    EXPECT_EQ(r.MaxPageImageSizeMB, 5);
    EXPECT_EQ(r.BKColor, 0x282828u);
    EXPECT_EQ(r.BoldGlyphTableSet, 1);
}

TEST(ViewerPreferenceRules, ColourResolutionVersionAndAntialias)
{
    FakeKey key;
    key.values[L"BKColorR"] = 255u;
    // Out of range for a channel, so green alone becomes 40 (0x28). Red sits in the low byte,
    // which gives 0x0028FF for 255, 40, 0.
    key.values[L"BKColorG"] = 300u;
    key.values[L"BKColorB"] = 0u;
    // Below the lower limit, so the load raises it to 36.
    key.values[L"DeviceResolution"] = 20u;
    key.values[L"Antialias"] = 0u;
    FakeEnv env;
    env.major = 4;
    ViewerPreferenceRecord r = Load(key, env);
    EXPECT_EQ(r.BKColor, 0x0028FFu);
    EXPECT_EQ(r.DeviceResolution, 36.0f);
    EXPECT_EQ(r.FullScreenScroller, 0);

    // Passed directly instead of through Load, so that the "no" made from the stored 0 can be read
    // afterwards.
    FakeEnv engine;
    loadViewerPreferences(r, key, engine);
    EXPECT_EQ(engine.lastSet, "no");

    // Type 0 takes the screen's resolution in place of the stored 20, within the same limits: 500
    // becomes 360 and 144 stays.
    key.values[L"DeviceResolutionType"] = 0u;
    env.dpi = 500;
    EXPECT_EQ(Load(key, env).DeviceResolution, 360.0f);
    env.dpi = 144;
    EXPECT_EQ(Load(key, env).DeviceResolution, 144.0f);
}

TEST(ViewerPreferenceRules, BoldGlyphTable)
{
    FakeKey key;
    key.values[L"BoldSmallGlyph"] = 1u;
    ViewerPreferenceRecord r = Load(key);
    // With no entries stored, the flag brings in default entries at indexes 1 to 5; index 0 stays
    // empty.
    EXPECT_EQ(r.BoldGlyphTable[0].sizeLimit, 0);
    EXPECT_EQ(r.BoldGlyphTable[1].sizeLimit, 8);
    EXPECT_EQ(r.BoldGlyphTable[1].gainPercent, 200);
    EXPECT_EQ(r.BoldGlyphTable[5].gainPercent, 108);
    EXPECT_EQ(r.BoldGlyphTable[6].sizeLimit, 0);

    key.values[L"BoldGlyph_3"] = std::wstring(L"12");
    r = Load(key);
    EXPECT_EQ(r.BoldGlyphTable[1].sizeLimit, 8) << "a single number is ignored";
    // Names count from 1 and the table from 0, so BoldGlyph_1 fills index 0.
    key.values[L"BoldGlyph_1"] = std::wstring(L"9,150");
    r = Load(key);
    EXPECT_EQ(r.BoldGlyphTable[0].sizeLimit, 9);
    EXPECT_EQ(r.BoldGlyphTable[0].gainPercent, 150);
    EXPECT_EQ(r.BoldGlyphTable[1].sizeLimit, 0) << "one entry suppresses the defaults";

    BoldGlyphEntry e;
    // Blanks may stand before either number, and text after the second is ignored. A blank before
    // the comma or a missing second number makes the entry invalid.
    EXPECT_TRUE(parseBoldGlyphEntry(L" 9, -150x", e));
    EXPECT_EQ(e.gainPercent, -150);
    EXPECT_FALSE(parseBoldGlyphEntry(L"9 ,150", e));
    EXPECT_FALSE(parseBoldGlyphEntry(L"9,", e));
}

TEST(ViewerPreferenceRules, IniOverridesOnlyInRange)
{
    ViewerPreferenceRecord r;
    FakeIni ini;
    ini.values = {{L"SlideShowInterval", L"500"},
                  {L"PageMargin", L"150"},
                  {L"BKColorR", L"255"},
                  {L"BKColorG", L"300"},
                  {L"BKColorB", L"0"},
                  {L"DefaultViewMode", L"0"},
                  {L"StartAtLeft", L"-5"},
                  {L"DefaultPageTurnMode", L"9"},
                  {L"DrawVolumeEffect", L"3"},
                  {L"DeviceResolution", L"200"},
                  {L"AutoGlyphFillMode", L"1"},
                  {L"TileWidth", L"700"},
                  {L"BoldSmallGlyph", L"1"},
                  {L"BoldGlyph_2", L"11,130"},
                  {L"UseGdiplsDev", L"-4"}};
    // Starts from a default record, so an ignored entry shows as the default. The interval of 500
    // leaves 5000 here, where the registry load would have made it 1000.
    applyIniPreferences(r, ini);
    EXPECT_EQ(r.SlideShowInterval, 5000);
    EXPECT_EQ(r.PageMargin, 4);
    // One bad channel drops the whole colour: green 300 also discards the valid 255 and 0, unlike
    // the registry load, which replaces only that channel.
    EXPECT_EQ(r.BKColor, 0x282828u);
    EXPECT_EQ(r.DefaultViewMode, 5);
    EXPECT_EQ(r.StartAtLeft, 2);
    EXPECT_EQ(r.DefaultPageTurnMode, 4);
    EXPECT_EQ(r.DrawVolumeEffect, 1);
    EXPECT_EQ(r.DeviceResolution, 200.0f);
    EXPECT_EQ(r.AutoGlyphFillMode, 1);
    EXPECT_EQ(r.TileWidth, 600);
    // The single valid entry fills index 1 and, as in the registry load, keeps the defaults out,
    // so index 2 stays empty although BoldSmallGlyph is 1.
    EXPECT_EQ(r.BoldGlyphTable[1].sizeLimit, 11);
    EXPECT_EQ(r.BoldGlyphTable[2].sizeLimit, 0);
    EXPECT_EQ(r.UseGdiplsDev, -4);

    // An empty section changes nothing.
    ViewerPreferenceRecord before;
    before.DrawCenterShadow = 0;
    ViewerPreferenceRecord after = before;
    // The empty source hands back the default for each integer and an empty string for each text,
    // so the fields must come through unchanged.
    applyIniPreferences(after, FakeIni());
    EXPECT_EQ(after.DrawCenterShadow, 0);
    EXPECT_EQ(after.DefaultViewMode, before.DefaultViewMode);
    EXPECT_EQ(after.BoldGlyphTableSet, before.BoldGlyphTableSet);
}

TEST(ViewerPreferenceRules, SaveWritesTheListedValuesAndWholeResolution)
{
    ViewerPreferenceRecord r;
    r.DeviceResolution = 96.7f;
    r.StartAtLeft = 1;
    FakeKey key;
    saveViewerPreferences(r, key);
    // Saving cuts the fraction instead of rounding (96.7 gives 96, not 97) and changes the record
    // too, so memory and key agree.
    EXPECT_EQ(r.DeviceResolution, 96.0f);
    const std::vector<std::wstring> expected = {L"BKColorR",
                                                L"BKColorG",
                                                L"BKColorB",
                                                L"PageMargin",
                                                L"DrawCenterShadow",
                                                L"DrawVolumeEffect",
                                                L"ShowPageTurnHandle",
                                                L"SlideShowInterval",
                                                L"SlideShowRepeat",
                                                L"FullScreenScroller",
                                                L"DeviceResolutionType",
                                                L"DeviceResolution",
                                                L"DefaultViewMode",
                                                L"DefaultStartAtLeft",
                                                L"DefaultReadingOrder",
                                                L"DefaultPageTurnMode",
                                                L"DefaultPageTurnDir",
                                                L"MaxBitmapGlyph",
                                                L"DrawBookmarkTags",
                                                L"ShowSplash",
                                                L"BoldSmallGlyph",
                                                L"LastViewFit"};
    // Comparing the vectors fixes names, count and order at once; a new saved value has to be
    // added to the list at its place.
    EXPECT_EQ(key.written, expected);
    EXPECT_EQ(std::get<uint32_t>(key.values[L"DeviceResolution"]), 96u);
    EXPECT_EQ(std::get<uint32_t>(key.values[L"DefaultStartAtLeft"]), 1u);
    // The load reads "StartAtLeft", not the saved name.
    EXPECT_EQ(Load(key).StartAtLeft, 2);
}
