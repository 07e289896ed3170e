#pragma once

#include <QList>
#include <QString>

// The presets of the button configuration dialog: description and command.
// Dots and braces in the bus commands are placeholders the operator
// overwrites.
struct ButtonPreset
{
    QString description;
    QString command;
};

QList<ButtonPreset> buttonPresets(bool busMode);
