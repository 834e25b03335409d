#pragma once
#include <string>

class LinkMedia;

// The player settings that travel from one rendition's record to another when the viewer
// switches between them (the play state among them). A textbook's Screen fills them from its
// media keys (annotations/AnnotKeyReaders.h names the fields by those keys): position and
// speed are the fading and lock durations in seconds, level the play speed in percent, the
// options the eight play flags, label the controller's name, extra its type and style, and
// controllerPage the page of its controller.
struct MediaPlaySettings {
  double position = 0;
  double speed = 0;
  int level = 100;
  unsigned char options[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int playState = 0;  // kept by the players; the executor tests it
  std::string label;
  int extra[2] = {0, 0};
  int controllerPage = 0;
};

// The play record of one media action: the executor and the media preparation fill it once
// from the action (prepared becomes 1), the players read and update it. Texts are UTF-8.
class MediaPlayParams {
public:
  explicit MediaPlayParams(LinkMedia* owner) : action(owner) {}
  MediaPlayParams(const MediaPlayParams&) = delete;
  MediaPlayParams& operator=(const MediaPlayParams&) = delete;

  unsigned char prepared = 0;
  int mediaType = 0;  // chosen from the content type by the media preparation
  std::string fileExtension;
  std::string tempFilePolicy;  // the clip's TF for renditions, "TEMPALWAYS" for movies
  int playerState0 = 0;
  std::string fileName;
  std::string filePath;  // the extracted file the player opens
  int playerState1 = 0;
  std::string documentPath;
  int windowType = 3;  // 0 floating, 1 full screen, 2 hidden, 3 in the annotation's rectangle
  int winX1 = 0, winY1 = 0, winX2 = 0, winY2 = 0;
  int resizable = 0;
  std::string title;
  int bgRed = -1, bgGreen = -1, bgBlue = -1;  // -1: no background colour
  double clipBegin = 0, clipLength = 0;       // seconds
  double repeatCount = 1.0;
  int volume = 100;
  int showControls = 0;
  double duration = 0;  // 0 the media's own, -1 forever, else seconds
  int windowPosition = 4;
  int titleBar = 1;
  int playerStates[6] = {0, 0, 0, 0, 0, 0};
  double mediaX1 = 0, mediaX2 = 0, mediaY1 = 0, mediaY2 = 0;  // PDF user space
  int page = 0;
  int annotNum = 0, annotGen = 0;
  int playerMode = 0;  // 3 when the viewer runs in player mode
  LinkMedia* action;   // the owning action
  MediaPlaySettings settings;
  int subtitleCount = 0;
  int playerMarks[2] = {-1, -1};
  int playerState2 = 0;
};
