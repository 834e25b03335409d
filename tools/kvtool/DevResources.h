#pragma once
// What the program brings along and binds at start-up (its standard fonts, the CMaps and
// Unicode maps of the CJK collections) and the system fonts it lists, taken from where this
// development system installs them: the URW base 35, the system's font folders, the CJK
// collections' data package that Ghostscript's CMap resources link to.

class EngineSettings;

// Binds them into settings; a folder that is not there is left out.
void useDevelopmentResources(EngineSettings* settings);
