#pragma once

#include "MsgBox.h"

#include <QString>
#include <QStringList>

class ReaderMessageWindow;
struct ReaderState;

// The message boxes that explain a failed reader operation to the operator:
// time-outs, reader errors by their code, network errors, a missing port,
// firmware too old.
class ModFehlerAnzeigen
{
public:
    ModFehlerAnzeigen(const ReaderState &state, ReaderMessageWindow *window,
                      MsgBox::Presenter presenter = MsgBox::defaultPresenter());

    // The message window the boxes go to (the main window's, once it is
    // there).
    void setWindow(ReaderMessageWindow *window) { m_window = window; }

    // The common box: the first line, an empty line, then the others.
    void showErrorLines(const QString &title, const QStringList &lines);
    // The time-out box when no bus reply came since the last send, else the
    // box of lastReaderError; `detailed` opens the boxes that are only shown
    // on request, with `context` as the first line of the authentication box.
    void showReaderError(const QString &context, bool detailed);
    void showNetworkError(const QString &errorText);
    void showPowerSweepError();
    void showFirmwareRequired(const QString &version);
    void showNoPortSelected();
    void showNoAnswer();
    void showQuickDetectError();
    void showCommunicationTimeout();

private:
    const ReaderState &m_state;
    ReaderMessageWindow *m_window;
    MsgBox::Presenter m_presenter;
};
