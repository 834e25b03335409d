// The tool-bar page's resource ids.
#pragma once

#define IDR_GALLERY_FILE_BAR 7301
