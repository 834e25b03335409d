// The annotation list as the panel host drives it, and the note window the page view's
// annotation layer opens: the program installs the real note window in place of the layer's
// stand-in once at start.
#pragma once

#include "panels/CPanelHost.h"

class CAnnotationViewEx;

// The floating annotation list of a frame (made from the template that carries every control
// the panel binds, under the caption "Annotation"); it hears the book's codes 11 and 12.
HostedPanel* MakeAnnotationPanel(CWnd* frame);
// The list's window of a panel the maker made (null for another kind).
CAnnotationViewEx* AnnotationViewOf(HostedPanel* panel);
// The page's pop-up notes open in the note window from now on.
void InstallAnnotationNoteWindow();
