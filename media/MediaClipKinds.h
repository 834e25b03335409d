// A media clip made ready for its player: its kind from the content type and file name, the
// play settings copied from the action into the play record, and the clip's data turned into
// something a player opens (a temporary file written from the embedded stream, a folder unpacked
// from one of our zip-packaged types, the full path of an external file, or an address).
// Portable, in both builds; paths are UTF-8 (the record's texts) with the system's separator.
#pragma once

#include <string>

class LinkMedia;
class LinkMovie;
class LinkRendition;
class MediaPlayParams;
class MultimediaFile;

namespace kv::media {

// The record's kind: which player family plays a clip and which loader an animation uses.
enum MediaClipKind {
  kClipOther = 0,
  kClipAiff = 1,
  kClipAu = 2,
  kClipAvi = 3,
  kClipMidi = 4,
  kClipMov = 5,
  kClipMp3 = 6,
  kClipMp4 = 7,
  kClipMpeg = 8,
  kClipSmil = 9,
  kClipFlash = 10,
  kClipWav = 11,
  kClipMovie = 12,
  kClipLink = 13,
  kClipWmv = 14,
  kClipGif = 15,
  kClipZipSlideshow = 16,
  kClipZipAnimation = 17,
  kClipZipHtml = 18,
  kClipImage = 19,
  kClipPdf = 20,
  kClipPng = 21,
};

enum class PlayerFamily { kAudioVideo, kFlash, kHtml, kAnimation };
// The built-in family of a kind (the page-document player of kind 20 is registered by the link
// layer; without it kind 20 gets an animation player that loads nothing).
PlayerFamily FamilyOfKind(int kind);
// Kinds 16, 17 and 18 are zip archives that play from the folder they unpack into.
inline bool IsZipKind(int kind) { return kind >= kClipZipSlideshow && kind <= kClipZipHtml; }

// Sets the record's kind and extension from the MIME type (and the record's fileName); writes
// nothing else.
void GetMediaTypeInfo(MediaPlayParams* params, const std::string& mime);
// The temp-file permission allows a temporary copy: "TEMPEXTRACT", "TEMPACCESS", "TEMPALWAYS".
bool IsTempFileAllowed(const MediaPlayParams* params);

// The fill of the record from an action (the rendition's, the movie's, the file's settings).
void FillPlayParamsFromRendition(LinkRendition* rendition, MediaPlayParams* params);
void FillPlayParamsFromMovie(LinkMovie* movie, MediaPlayParams* params);
void PrepareMovieMedia(MediaPlayParams* params, MultimediaFile* file);
void PrepareSoundMedia(MediaPlayParams* params, MultimediaFile* file);

// A new temporary name "<T>.<extension>" in the folder, T being a unique empty file the system
// made there (then deleted): playPath, isTempFile. False, with playPath empty and isTempFile
// clear, when no file can be made in the folder or no free name follows T.
bool MakeTempMediaPath(MediaPlayParams* params, const std::string& folder);
// The first of "<T>.<ext>", "<T>1.<ext>", "<T>2.<ext>" ... up to "<T>100.<ext>" that exists(name)
// denies; empty when every one exists (a name in use is never written over).
std::string FreeTempMediaName(const std::string& t, const std::string& extension,
                              bool (*exists)(const std::string& path));
// Makes the clip playable (see the file's head); true only when an external zip-packaged clip
// failed to unpack.
bool ExtractMediaClip(MediaPlayParams* params, MultimediaFile* file, const std::string& folder);
// For a movie, rendition or sound action whose record is not prepared yet, that is usable and
// has a media file: fills the record and extracts the clip into the folder.
void PrepareLinkMedia(LinkMedia* media, const std::string& folder);

// Unpacks an archive of the document into a folder it makes: 0 when every entry was written,
// negative when the archive cannot be read, an entry failed or was refused (a name that leaves
// the folder), or its entries would unpack to more than kMaxUnpackedBytes (nothing written).
int UnzipMediaArchive(const std::string& archive, const std::string& folder);

constexpr long long kMaxUnpackedBytes = 1LL << 30;
// Names an embedded archive's rename and a temporary name's search try at most.
constexpr int kMaxNameTries = 100;
constexpr int kExtractBlock = 4096;

// Path helpers shared with the Windows side: the separator, whether anything is at a path.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif
bool MediaPathExists(const std::string& path);

}  // namespace kv::media
