// Writes its arguments, one a line, to $STANDIN_OUT, connects to the host and
// port of its "/c<dst>@<host>:<port>" argument, sends a version request and
// appends "reply <hex>" once a frame comes back. Exit code 0 on a reply.
// With STANDIN_HOLD set it stays once its arguments are written, as the
// configuration program stays until its operator closes it (a guard ends it
// after a minute), unless the file STANDIN_AT_ONCE names exists: then it
// ends as soon as its arguments are written.

#include "FileVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

TAVRO_EMBED_FILE_VERSION("1.30.0.0");

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile out(qEnvironmentVariable("STANDIN_OUT"));
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    QString connect;
    for (const QString &a : app.arguments().mid(1)) {
        out.write(a.toUtf8() + '\n');
        if (a.startsWith(QStringLiteral("/c")))
            connect = a;
    }
    out.flush();
    const QString atOnce = qEnvironmentVariable("STANDIN_AT_ONCE");
    if (!atOnce.isEmpty() && QFile::exists(atOnce))
        return 0;
    if (qEnvironmentVariableIsSet("STANDIN_HOLD")) {
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(@([^@:]+):(\d+)$)")).match(connect);
    if (!m.hasMatch())
        return 3;
    QTcpSocket socket;
    socket.connectToHost(m.captured(1), m.captured(2).toUShort());
    if (!socket.waitForConnected(3000))
        return 4;
    socket.write(QByteArray::fromHex("fd3f1102969ffe"));
    QByteArray got;
    while (!got.endsWith(char(0xFE)) && socket.waitForReadyRead(3000))
        got += socket.readAll();
    if (!got.endsWith(char(0xFE)))
        return 5;
    out.write("reply " + got.toHex() + '\n');
    return 0;
}
