#pragma once

#include "ReaderStatusLine.h"
#include "ReplyClockLabel.h"

// The parts of the main window's status bar the reader commands write to:
// the reply-time label and the status line. The window implements it
// thinly; headless runs leave it out.
class StatusBarView : public ReplyClockLabel, public ReaderStatusLine
{};
