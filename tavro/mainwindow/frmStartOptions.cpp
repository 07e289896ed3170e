/*
 * Writes three start switches into the application's flags while the user ticks boxes. The toggled
 * handlers do the work, so the OK button only closes the dialog and closing it another way undoes
 * nothing.
 */
#include "frmStartOptions.h"

#include "ProgramTitle.h"
#include "TavroApp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

frmStartOptions::frmStartOptions(TavroApp &app, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(programTitle() + QStringLiteral(" start options"));
    setModal(true);

    auto *frame = new QGroupBox(QStringLiteral("commandline options"), this);
    m_debugOutput = new QCheckBox(QStringLiteral("\"-debugoutput\""), frame);
    m_server = new QCheckBox(QStringLiteral("\"-server\" (enable TCP server mode)"), frame);
    m_fft = new QCheckBox(QStringLiteral("\"-fft\" (display menu item View->fft)"), frame);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_debugOutput);
    frameLayout->addWidget(m_server);
    frameLayout->addWidget(m_fft);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The dialog is held at the size its layout asks for and can't be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // toggled fires only on a change, so a box left alone leaves its flag untouched. The handlers
    // hold app by reference, so app must outlive the dialog.
    connect(m_debugOutput, &QCheckBox::toggled, this,
            [&app](bool on) { app.debugOutput.debugOutputEnabled = on; });
    connect(m_server, &QCheckBox::toggled, this,
            [&app](bool on) { app.startFlags.startOptionsTcpServer = on; });
    connect(m_fft, &QCheckBox::toggled, this,
            [&app](bool on) { app.startFlags.startOptionsFFTallowed = on; });
}
