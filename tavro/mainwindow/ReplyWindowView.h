#pragma once

#include "BusyInfoWindow.h"
#include "ReaderMessageWindow.h"
#include "ReaderReplyHost.h"

// The main window's part of the reply side, one object with the roles the
// replies and the reader commands need of it: the version label and its tip,
// the error-message window, the message window with the pointer and the
// system sounds, the busy dialog. MDIForm1ReplyView implements it.
class ReplyWindowView : public ReaderReplyHost, public ReaderMessageWindow, public BusyInfoWindow
{
public:
    // The version request hides the tip and empties the label before it
    // asks.
    virtual void hideVersionTip() = 0;
    virtual void clearVersionLabel() = 0;
};
