// Identifiers of the auto-play prompt (PlayerAuto.rc, taken in by the panels' resource script).
#pragma once

#define IDD_PLAYER_AUTO 30731
#define IDC_PLAYER_PLAY 6031
#define IDC_PLAYER_STOP 6032
#define IDB_PLAYER_PLAY 472
#define IDB_PLAYER_PAUSE 473
#define IDB_PLAYER_STOP 475
