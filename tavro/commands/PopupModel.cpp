/*
 * Works out from plain values which popup opens and how its items look, so the window only has to
 * apply the answers. showPopUp fills in a default state for each name in contextItems and then
 * adjusts it by context number. toolbarRightClick reuses the destination label's condition, so
 * both ways to that popup agree. Only toggleOption changes anything outside: the caller's flag and
 * the settings.
 */
#include "PopupModel.h"

#include "ToolbarModel.h"

namespace PopupModel {

const QStringList &contextItems()
{
    static const QStringList items = {
        QStringLiteral("mnuPopClear"),
        QStringLiteral("mnupopsep1"),
        QStringLiteral("mnuPopFont"),
        QStringLiteral("mnuPopSep2"),
        QStringLiteral("mnuPopCopy"),
        QStringLiteral("mnuPopSep3"),
        QStringLiteral("mnuWriteToLogFile"),
        QStringLiteral("mnuPopSep4"),
        QStringLiteral("mnuAutoLog"),
        QStringLiteral("mnuHideMonitor"),
        QStringLiteral("mnuHideDiagnosticsWindow"),
        QStringLiteral("mnuHideBigCounterWindow"),
        QStringLiteral("mnuShowTotalReads"),
    };
    return items;
}

QHash<QString, ItemState> showPopUp(const ContextInputs &in)
{
    // A number outside the enum, such as the default 0, still shows the clear, copy and font items
    // with one separator, because those tests only exclude the big counter.
    const qint16 c = in.popUpContext;
    QHash<QString, ItemState> s;
    for (const QString &name : contextItems())
        s.insert(name, ItemState{});
    // The lookup creates an entry for an unknown name, so the names here must match contextItems
    // exactly, including the lower-case "mnupopsep1".
    auto show = [&s](const char *name, bool on) { s[QLatin1String(name)].visible = on; };

    show("mnuPopClear", c != ContextBigCounter);
    show("mnupopsep1", c == ContextDataWindow || c == ContextMonitor);
    show("mnuPopCopy", c != ContextBigCounter);
    show("mnuPopSep2", c != ContextBigCounter);
    show("mnuPopFont", true);
    show("mnuPopSep3", c == ContextDataWindow);
    show("mnuWriteToLogFile", c == ContextDataWindow);
    show("mnuAutoLog", c == ContextDataWindow);
    s[QStringLiteral("mnuAutoLog")].checked = in.autoLogOn;
    if (c == ContextDataWindow)
        s[QStringLiteral("mnuWriteToLogFile")].enabled = in.dataWindowLines > 0;
    show("mnuPopSep4", c == ContextDataWindow || c == ContextMonitor);
    show("mnuHideMonitor", c == ContextMonitor);
    show("mnuHideDiagnosticsWindow", c == ContextReaderStatus);
    show("mnuHideBigCounterWindow", c == ContextBigCounter);
    show("mnuShowTotalReads", c == ContextBigCounter);
    s[QStringLiteral("mnuShowTotalReads")].checked = in.showTotalReads;
    return s;
}

bool destinationLabelOpensPopup(bool busMode, int destinationItems)
{
    return busMode && destinationItems > 1;
}

ToolbarClick toolbarRightClick(bool busMode, int destinationItems, const QRect &configurationButton,
                               const QPoint &point, bool ctrlDown)
{
    // With left 10 and width 20, x from 10 to 30 is inside, whereas QRect::right() would stop at
    // 29. The empty test comes first because a hidden button's 0,0 rectangle would otherwise match
    // the point 0,0.
    const QRect &b = configurationButton;
    // Bounds included on all four sides (left + width is inside too).
    const bool onConfiguration = !b.isEmpty() && point.x() >= b.left() &&
                                 point.x() <= b.left() + b.width() && point.y() >= b.top() &&
                                 point.y() <= b.top() + b.height();
    if (destinationLabelOpensPopup(busMode, destinationItems) && onConfiguration)
        return ToolbarClick::DestinationPopup;
    // Ctrl is looked at only after the destination popup, which therefore wins on the
    // configuration button.
    if (ctrlDown)
        return ToolbarClick::ExtrasPopup;
    return ToolbarClick::ViewPopup;
}

void toggleOption(CIniFile &ini, bool &option, const QString &section, const QString &key)
{
    option = !option;
    ToolbarModel::writeBool(ini, section, key, option);
}

} // namespace PopupModel
