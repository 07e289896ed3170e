#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// COM port numbers for Linux serial devices, shared by both programs so that
// "COM5" means the same device in each and across runs:
//   - /dev/ttyS<n> is COM<n+1>;
//   - other serial devices (ttyUSB*, ttyACM*, …) get the next free number from
//     3 up the first time they are seen, keyed by their /dev/serial/by-id name
//     where they have one, and the number is remembered in a file in the
//     user's config folder;
//   - an override maps a number to any path: one given to this map
//     (mapPort(), what tests and embedding code use), the environment
//     variable TAVRO_COMPORTS ("COM7=/dev/pts/3;COM8=/tmp/ttyV0") or the
//     [Overrides] section of the map file ("COM7=/dev/pts/3"), in this order.
//     Overrides win.
class ComPortMap
{
public:
    struct Port
    {
        int number = 0;      // the COM number
        QString devicePath;  // what to open
        QString description; // friendly name where the system has one
    };

    // mapFile empty: comports.ini in the suite's shared config folder.
    explicit ComPortMap(const QString &mapFile = QString());

    // The serial devices present now, numbered, sorted by number; new devices
    // are numbered and remembered. Overrides are listed when their path exists.
    QList<Port> presentPorts();

    // The path to open for COM<number>, or empty when the number stands for
    // nothing known.
    QString devicePath(int number);

    // The COM number of a device path (numbering a new device), 0 when the
    // path is no serial device we can number.
    int comNumber(const QString &devicePath);

    // "COM5" -> 5; 0 when the text is no COM name ("COM" in any case and one
    // to three digits).
    static int parseComName(const QString &name);
    static QString comName(int number) { return QStringLiteral("COM%1").arg(number); }

    QString mapFile() const { return m_mapFile; }

    // Maps COM<number> to `path` for this map only, ahead of the other
    // overrides; an empty path removes the mapping.
    void mapPort(int number, const QString &path);

private:
    struct Device
    {
        QString key;  // by-id path when there is one, else the /dev path
        QString path; // /dev path
        QString description;
    };

    QList<Device> scanDevices() const;
    QList<QPair<int, QString>> overrides() const;
    int ttySNumber(const QString &devPath) const;
    int assign(const QString &key, const QList<Device> &present);
    QString byIdFor(const QString &devPath) const;

    QString m_mapFile;
    QList<QPair<int, QString>> m_mapped;
};
