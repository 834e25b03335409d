#include "app/QuorrelApp.h"

// The one application object; the class library's entry point runs it.
CQuorrelApp theApp;
