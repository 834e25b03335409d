// The program's maker of side panels for a panel host: the panels built so far (the outline,
// search, bookmark, attachments and thumbnails panels); the other kinds answer null until their issues add
// them.
#pragma once

#include "panels/CPanelHost.h"

HostedPanel* MakeSidePanel(kv::panels::PanelKind kind, CWnd* frame);

class CSearchView;
// The search panel's window of a panel the maker made (null for another kind).
CSearchView* SearchViewOf(HostedPanel* panel);

class CPageThumbnailView;
// The thumbnails panel's window of a panel the maker made (null for another kind).
CPageThumbnailView* ThumbnailViewOf(HostedPanel* panel);
