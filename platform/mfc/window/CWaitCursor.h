// Shows the wait cursor for the life of the object (through the application, so that
// nested waits count).
#pragma once

class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Shows the wait cursor again (after a message box changed it).
    void Restore();
};
