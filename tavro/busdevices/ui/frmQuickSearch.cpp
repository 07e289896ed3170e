/*
 * Builds the quick detection dialog and ties its controls to the QuickSearch object, which holds
 * the options and runs the search. The check boxes start from its flags and write each change
 * straight back, so a choice outlives the dialog. The search hears of the finished window once
 * from the constructor and then of each activation through event(). A result comes back through
 * announceDevice().
 */
#include "frmQuickSearch.h"

#include "ProgramTitle.h"
#include "frmMessage.h"
#include "uc3DLinie.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmQuickSearch::frmQuickSearch(QuickSearch &search, QuickSearchHost &mainWindow, bool highBaudrates,
                               QWidget *parent)
    : QDialog(parent)
    , m_search(search)
    , m_main(mainWindow)
{
    setWindowTitle(QStringLiteral("quick device detection"));
    m_lblMessage = new QLabel(QStringLiteral("\n") + programTitle() +
                              QStringLiteral(" will search for a single device connected to the "
                                             "active communications port\n\nPlease note that "
                                             "this will not work if more than one device is "
                                             "connected to the active communications port!\n\n"
                                             "Press [Start detection] to begin."));
    m_lblMessage->setWordWrap(true);
    m_lblMessage->setFrameShape(QFrame::Box);
    m_lblMessage->setAlignment(Qt::AlignCenter);
    // A label does not paint a background of its own, so the tooltip colour shows only with auto
    // fill on.
    m_lblMessage->setAutoFillBackground(true);
    m_lblMessage->setBackgroundRole(QPalette::ToolTipBase);
    m_lblMessage->setForegroundRole(QPalette::ToolTipText);
    m_buttonStart = new QPushButton(QStringLiteral("Start detection"));
    m_buttonStart->setDefault(true);
    m_highBaudrates = new QCheckBox(QStringLiteral("scan high baudrates (> 115200 bps)"));
    // Only the visibility depends on highBaudrates; a hidden box still carries the flag kept in
    // the search and leaves it unchanged.
    m_highBaudrates->setVisible(highBaudrates);
    m_highBaudrates->setChecked(search.scanHighBaudrates);
    m_autoStart = new QCheckBox(QStringLiteral("press the start button automatically (next time)"));
    m_autoStart->setChecked(search.autoStart);
    connect(m_highBaudrates, &QCheckBox::toggled, this,
            [this](bool on) { m_search.scanHighBaudrates = on; });
    connect(m_autoStart, &QCheckBox::toggled, this, [this](bool on) { m_search.autoStart = on; });
    connect(m_buttonStart, &QPushButton::clicked, this, [this] { m_search.start(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblMessage);
    layout->addWidget(m_buttonStart);
    layout->addWidget(new uc3DLinie);
    layout->addWidget(m_highBaudrates);
    layout->addWidget(m_autoStart);
    // Comes last, when all controls exist. An activation is reported from a queued call, so it
    // cannot reach the search before this.
    m_search.windowLoaded();
}

bool frmQuickSearch::event(QEvent *event)
{
    // The base class handles the event first and its result is returned unchanged: the activation
    // is only observed here, not consumed.
    const bool handled = QDialog::event(event);
    // The first activation after a load starts the search itself when auto
    // start is on; queued, so the window is up first.
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] { m_search.windowActivated(); });
    return handled;
}

// Blocks in exec() until the operator closes the box. The box gets this dialog's parent as its
// own, not the dialog, which hideSearchWindow() may have hidden.
void frmQuickSearch::announceDevice(const QString &title, const QString &text, const QString &more)
{
    m_main.bringMainWindowToFront();
    QApplication::beep();
    frmMessage message(parentWidget());
    message.chkOption()->setVisible(false);
    message.imgInfo()->setVisible(false);
    message.setTitle(title);
    message.setText(text);
    message.moreText(more);
    message.exec();
}
