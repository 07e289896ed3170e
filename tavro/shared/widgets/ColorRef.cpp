#include "ColorRef.h"

#include <QGuiApplication>
#include <QPalette>

namespace colorref {

QColor toQColor(qint32 rgb)
{
    const quint32 v = static_cast<quint32>(rgb);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

qint32 fromQColor(const QColor &colour)
{
    const QColor c = colour.toRgb();
    return static_cast<qint32>(static_cast<quint32>(c.red()) |
                               (static_cast<quint32>(c.green()) << 8) |
                               (static_cast<quint32>(c.blue()) << 16));
}

qint32 sysColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    // The classic numbering, mapped onto the palette roles that play the same
    // part on this desktop.
    switch (index) {
    case 0: // scroll bar
        return fromQColor(pal.color(QPalette::Midlight));
    case 1: // desktop
        return fromQColor(pal.color(QPalette::Dark));
    case 2:  // active caption
    case 13: // highlight
        return fromQColor(pal.color(QPalette::Active, QPalette::Highlight));
    case 3: // inactive caption
        return fromQColor(pal.color(QPalette::Inactive, QPalette::Highlight));
    case 4:  // menu
    case 15: // button face
        return fromQColor(pal.color(QPalette::Button));
    case 5: // window
        return fromQColor(pal.color(QPalette::Base));
    case 6:  // window frame
    case 21: // 3-D dark shadow
        return fromQColor(pal.color(QPalette::Shadow));
    case 7:  // menu text
    case 18: // button text
        return fromQColor(pal.color(QPalette::ButtonText));
    case 8: // window text
        return fromQColor(pal.color(QPalette::Text));
    case 9:  // caption text
    case 14: // highlight text
        return fromQColor(pal.color(QPalette::Active, QPalette::HighlightedText));
    case 10: // active border
    case 11: // inactive border
        return fromQColor(pal.color(QPalette::Window));
    case 12: // application workspace
        return fromQColor(pal.color(QPalette::Mid));
    case 16: // button shadow
        return fromQColor(pal.color(QPalette::Dark));
    case 17: // grey text
        return fromQColor(pal.color(QPalette::Disabled, QPalette::Text));
    case 19: // inactive caption text
        return fromQColor(pal.color(QPalette::Inactive, QPalette::HighlightedText));
    case 20: // 3-D highlight
        return fromQColor(pal.color(QPalette::Light));
    case 22: // 3-D light
        return fromQColor(pal.color(QPalette::Midlight));
    case 23: // tooltip text
        return fromQColor(pal.color(QPalette::ToolTipText));
    case 24: // tooltip background
        return fromQColor(pal.color(QPalette::ToolTipBase));
    default:
        return -1;
    }
}

} // namespace colorref
