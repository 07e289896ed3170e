#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal for serial-port tests: the test holds the master side,
// the code under test opens the slave path as its serial port.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int master() const { return m_master; }

    // Writes to the serial side's input.
    bool write(const QByteArray &bytes);
    // What the serial side has written so far (non-blocking).
    QByteArray readAvailable();
    // Hangs up: the serial side sees its device gone.
    void closeMaster();

private:
    int m_master = -1;
    QString m_slavePath;
};
