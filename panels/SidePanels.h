// The program's maker of side panels for a panel host: the panels built so far (the outline,
// bookmark and attachments panels); the other kinds answer null until their issues add them.
#pragma once

#include "panels/CPanelHost.h"

HostedPanel* MakeSidePanel(kv::panels::PanelKind kind, CWnd* frame);
