#pragma once

#include <QString>

// The properties of a bus control that its hosting window keeps with its
// design (how the host stores them is its own business). A default-built
// record holds the values a new control starts with.
struct KelvoStoredProperties
{
    int CommPort = 1;
    bool DTREnable = false;
    bool RTSEnable = false;
    QString Settings = QStringLiteral("9600,n,8,1");
    int kelvoDST = 0x21;
    int kelvoSRC = 0x11;
    int kelvoCMD = 2;

    bool operator==(const KelvoStoredProperties &) const = default;
};
