// Kaviro's application object. For now it shows one main frame titled "Kaviro"; the
// application shell grows from here.
#pragma once

#include "platform/mfc/window/CWinApp.h"

class CKaviroApp : public CWinApp
{
public:
    CKaviroApp();
    BOOL InitInstance() override;
};
