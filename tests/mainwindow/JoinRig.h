#pragma once

// The program as main() builds it, started and connected to a simulated
// reader, with helpers for the joins tests: menu items by name, keys where
// the operator's keys go, the log file's text.

#include "MDIForm1.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "MainToolbar.h"
#include "ProgramRig.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>

namespace joins {

using namespace kelvosim;

inline DeviceConfig readerWithTags(quint16 type, int tags)
{
    DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = 0x3F;
    d.deviceType = type;
    for (int i = 0; i < tags; ++i) {
        TagConfig tag;
        tag.name = QStringLiteral("t%1").arg(i);
        tag.type = 4;
        tag.uid = QByteArray::fromHex("E0040100AABBCC00");
        tag.uid[7] = char(i + 1);
        d.tags.push_back(tag);
    }
    return d;
}

// The program started and connected, its start-up version answered.
class JoinRig : public ProgramRig
{
public:
    // `clock`: the time source of the program's waits (none: the steady
    // clock).
    JoinRig(const DeviceConfig &reader, const QString &iniText, const QString &scratch,
            LinkKind kind = LinkKind::TcpServer, const WaitClock *clock = nullptr)
        : ProgramRig(reader, kind, iniText, scratch, clock)
    {
        start();
        EXPECT_TRUE(waitFor([this] { return app->connection.state.connectionOpen; }))
            << boxes.join('\n').toStdString();
        EXPECT_TRUE(waitFor([this] { return !versionLine().isEmpty(); }));
    }

    QAction *action(const char *name) const
    {
        return window->commands().menus().action(QLatin1String(name));
    }

    // A key where the operator's key goes: the focus widget, else the main
    // window.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, key, modifiers);
    }

    static QString readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
};

inline QString logIni(const QString &logFile, int logFlags)
{
    return QStringLiteral("[AutoLog]\nFilename=%1\nLogFlags=%2\nRxMarker=RX>\nByteDelimiter=-\n")
        .arg(logFile)
        .arg(logFlags);
}

} // namespace joins
