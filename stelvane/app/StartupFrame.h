#pragma once

#include "StartupPlacement.h"

class QWidget;

// Shows the first window where a starting program asked: its frame over the
// rectangle handed over (the starter's frame), cut to the available screen
// but not below the window's smallest frame, and moved onto that screen by
// the rule Tavro keeps its own windows on it with (screenarea::fittedInside,
// which moves by keptInside); or maximised for that show code, with that
// rectangle as its normal placement.
//
// A window manager frames a window some time after it shows, and only then
// are the frame's measures known: until then the inside takes the whole
// rectangle from its corner (without a window manager that is all of it);
// once the window is framed in this showing, the inside gives up the
// frame's measures, so that the frame ends where the rectangle does (a
// frame grown to the window's smallest inside and the frame round it is
// moved onto the screen again). A window shown maximised is fitted so when
// the window manager first makes it normal again with its frame off the
// available screen, whichever order the manager's resize, state and
// frame's measures come in.
void showAtStartupPlacement(QWidget *window, const startupplacement::Placement &placement);
