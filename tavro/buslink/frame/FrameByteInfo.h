#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// What a byte of the monitor's bus text is within its Kelvo frame, for the
// monitor's tooltip and caption. It reads only the monitor text (tokens
// "<XX>", a line break after each end byte), never decodes the frame again:
// an escape is undone only for the byte asked about.
namespace utl {

// The facts about one byte that the description needs.
struct FrameByteContext
{
    // FD or FB: the start of the byte's frame; FE: the byte lies between
    // frames; 0: no boundary before it.
    quint8 startByte = 0;
    // Index in the unstuffed frame, the start byte being 0.
    qint32 position = 0;
    // The byte; for the second byte of an escape pair, what it stands for.
    quint8 value = 0;
    // The frame's fourth token (the command or message code unless an escape
    // stands before it).
    quint8 messageCode = 0;
    // The token right before this one (0 when none).
    quint8 previous = 0;
};

// The description of the token at or just before character `index` (0-based)
// of `text`; empty when there is nothing to describe.
QString monitorByteInfoAt(QStringView text, qsizetype index);

QString describeFrameByte(const FrameByteContext &context);
QString describeFrameField(FrameByteContext context);
QString commandName(quint8 code);
QString errorName(quint8 error);
QString versionFieldName(const FrameByteContext &context);
QString tagData40FieldName(const FrameByteContext &context);
QString tagData41FieldName(const FrameByteContext &context);

} // namespace utl
