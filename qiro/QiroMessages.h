// What the media server posts to a player window, and what the player relays upwards: message
// WM_USER+100 with a code in WPARAM and a value in LPARAM.
#pragma once

#include <windows.h>

constexpr UINT WM_QIRO_PLAYER_NOTIFY = WM_USER + 100;

enum QiroPlayerCode : int {
  kQiroPlaying = 201,
  kQiroPaused = 202,
  kQiroOpened = 205,  // the value is the duration in ms; 0 or less: none
  kQiroEnded = 206,
  kQiroError = 251,  // an error, or the medium closed
};
