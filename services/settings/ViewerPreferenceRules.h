// The viewer's display and behaviour preferences: the record with its compiled-in
// defaults and the rules that load it from the settings key, override it from a skin's
// "Preferences" section and save it back. The stores are reached through small source
// interfaces so that the rules run (and are tested) without Windows; ViewerPreferences.h
// binds them to the registry and INI files.
#pragma once

#include <cstdint>
#include <string>

namespace kv::settings {

struct BoldGlyphEntry
{
    int sizeLimit = 0;
    int gainPercent = 0;
};

struct ViewerPreferenceRecord
{
    uint32_t BKColor = 0x282828;  // COLORREF: red in the low byte
    int PageMargin = 4;
    int DrawCenterShadow = 1;
    int CenterShadowSize = 40;
    int DrawVolumeEffect = 1;
    int SlideShowInterval = 5000;
    int SlideShowRepeat = 1;
    int FullScreenScroller = 1;
    int DeviceResolutionType = 1;
    float DeviceResolution = 96.0f;
    int DefaultViewMode = 5;
    int DefaultPageTurnMode = 4;
    int DefaultPageTurnDir = 4;
    int AutoPageFace = 0;
    int StartAtLeft = 2;
    int ReadingOrder = 2;
    int MaxBitmapGlyph = 48;
    int AutoGlyphFillMode = 0;
    int DrawBookmarkTags = 1;
    // Whether a change of the user tags saves them at once (the document or its bookmark file).
    int AutoSaveBookmark = 0;
    int ShowSplash = 1;
    int ShowPageTurnHandle = 1;
    int ScrollSize = 20;
    int ScrollDelay = 100;
    int PageTurnStep = 5;
    int PageTurnShowBackSide = 1;
    int PageTurnDrawShadow = 1;
    int PageTurnShadowSize = 40;
    int PageTurnStepDelay = 100;
    int PageTurnStepTimeout = 1000;
    int PageTurnMinMouseMove = 2;
    int PageTurnMinMouseDist = 8;
    int BoldSmallGlyph = 0;
    int TileWidth = 600;
    int TileHeight = 400;
    int MaxPageImageSizeMB = 5;
    int UseGdiplsDev = 0;
    int GdiplsInterpolationMode = 7;
    int LastViewFit = -1;
    BoldGlyphEntry BoldGlyphTable[10];
    int BoldGlyphTableSet = 0;
};

// The settings key as the load sees it.
class PreferenceValueSource
{
public:
    virtual ~PreferenceValueSource() = default;
    virtual bool hasValue(const wchar_t* name) const = 0;
    // True and the value only for a value of type REG_DWORD.
    virtual bool readDWord(const wchar_t* name, uint32_t& value) const = 0;
    // True and the text only for a non-empty REG_SZ value.
    virtual bool readString(const wchar_t* name, std::wstring& text) const = 0;
};

// What the load needs of the machine and the engine.
class PreferenceEnvironment
{
public:
    virtual ~PreferenceEnvironment() = default;
    virtual int osMajorVersion() const = 0;
    virtual int screenDpiX() const = 0;
    // The engine's anti-aliasing setting; hasAntialias false when there is no engine.
    virtual bool hasAntialias() const = 0;
    virtual bool antialias() const = 0;
    virtual void setAntialias(const char* yesOrNo) = 0;
};

// The "Preferences" section of a skin's INI file.
class PreferenceIniSource
{
public:
    virtual ~PreferenceIniSource() = default;
    virtual int getInt(const wchar_t* key, int defaultValue) const = 0;
    virtual std::wstring getString(const wchar_t* key) const = 0;
};

class PreferenceValueSink
{
public:
    virtual ~PreferenceValueSink() = default;
    virtual void writeDWord(const wchar_t* name, uint32_t value) = 0;
};

// "%d,%d": two integers separated by a comma directly after the first.
bool parseBoldGlyphEntry(const std::wstring& text, BoldGlyphEntry& entry);

void loadViewerPreferences(ViewerPreferenceRecord& r, const PreferenceValueSource& key,
                           PreferenceEnvironment& env);
void applyIniPreferences(ViewerPreferenceRecord& r, const PreferenceIniSource& ini);
// Writes the saved values; DeviceResolution becomes the whole number written.
void saveViewerPreferences(ViewerPreferenceRecord& r, PreferenceValueSink& key);

}  // namespace kv::settings
