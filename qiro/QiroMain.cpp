// Qiro.exe: the one application object; the class library's entry point runs it.
#include "qiro/CQiroApp.h"

CQiroApp theApp;
