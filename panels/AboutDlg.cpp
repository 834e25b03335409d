#include "panels/AboutDlg.h"
