// The play record of a media action (MediaPlayParams, engine/document/links) as the media code
// reads it. The record keeps the engine's field names; the players, the frame, the manager and
// the clip preparation use the names on the left, and this is the one place that says which
// field each one is. Where the engine has a name it is used directly; the player-state fields
// it leaves unnamed are reached through the accessors below.
//
//   kind                         mediaType                the clip's kind (MediaClipKinds.h)
//   extension                    fileExtension            without the dot
//   tempPolicy                   tempFilePolicy           "TEMPEXTRACT", "TEMPACCESS", ...
//   fileName, playPath           fileName, filePath       UTF-8; playPath: file, folder or address
//   isTempFile                   playerState1             IsTempFile(): playPath is ours to delete
//   documentPath, windowType, title, repeatCount, volume, showControls, windowPosition,
//   subtitleCount                the same names
//   windowX, windowY, windowWidth, windowHeight
//                                winX1, winY1, winX2, winY2   read as left, top, right, bottom
//   resizeMode, showTitleBar     resizable, titleBar
//   backgroundColor              bgRed, bgGreen, bgBlue   -1: unset
//   clipStart, clipDuration      clipBegin, clipLength    seconds
//   playDuration                 duration                 0 the media's own, -1 forever
//   mediaId                      annotNum                 the registry's key, the codes' value
//   fadingDuration, lockDuration settings.position, settings.speed   seconds
//   playSpeed                    settings.level           percent
//   disableAutoplay, playExclusively, onlyOnce, togglePoster, hasPoster, mouseOverHighlight,
//   playBeyondSubtitle, hasMouseOverAnimation
//                                settings.options[0..7]   in this order (the loader's
//                                                         MediaPlayFlag numbers)
//   controllerName               settings.label
//   controllerType, controllerStyle   settings.extra[0], settings.extra[1]   (the document's
//                                "TAVRO_SCREEN_CONTROLLER_TYPE": the audio bar's mode 0, 1 or 2)
//   controllerPage               settings.controllerPage
//   currentSegment, nextSegmentPosition   playerMarks[0], playerMarks[1]   -1: none
//   playCount                    playerStates[0]          completed plays (whole numbers)
//   start mode                   playerState2             written by the manager's start gate
#pragma once

#include "engine/document/links/MediaPlayParams.h"

namespace kv::media {

inline int& IsTempFile(MediaPlayParams& p) { return p.playerState1; }
inline int& ControllerType(MediaPlayParams& p) { return p.settings.extra[0]; }
inline int& StartMode(MediaPlayParams& p) { return p.playerState2; }
inline int& CurrentSegment(MediaPlayParams& p) { return p.playerMarks[0]; }
inline int& NextSegmentPosition(MediaPlayParams& p) { return p.playerMarks[1]; }
inline int& PlayCount(MediaPlayParams& p) { return p.playerStates[0]; }
inline double& FadingDuration(MediaPlayParams& p) { return p.settings.position; }
inline double& LockDuration(MediaPlayParams& p) { return p.settings.speed; }
inline int& PlaySpeed(MediaPlayParams& p) { return p.settings.level; }
inline unsigned char& PlayExclusively(MediaPlayParams& p) { return p.settings.options[1]; }
inline std::string& ControllerName(MediaPlayParams& p) { return p.settings.label; }
inline int& ControllerPage(MediaPlayParams& p) { return p.settings.controllerPage; }
inline int& ControllerStyle(MediaPlayParams& p) { return p.settings.extra[1]; }

}  // namespace kv::media
