#pragma once
// What screen readers get from the program's controls (MSAA). The system's own
// proxy for each control window answers, corrected where it cannot know
// better: the role the control's kind has (the system's proxies know only the
// classes they were made for, and Wine's call every button and static text a
// "client"; a picture box is a graphic); focusable only where the design says
// so; off-screen while the control lies wholly out of the window's sight (its
// page moved away); an edit box named by its prompt. Nothing is loaded until
// a reader asks.
#include <windows.h>

#include "ui/design.h"

namespace quillora {

struct AccessibleControl {
  const ControlDesign* design;  // outlives the window
  HWND prompt;  // an edit box's prompt, whose text is its name; or nullptr
};

// Makes the control window answer WM_GETOBJECT as this control.
void make_accessible(HWND hwnd, const AccessibleControl& control);

}  // namespace quillora
