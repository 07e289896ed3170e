/*
 * Looks an icon up in a hash held by a named child object of the style, which the first call for
 * that style creates.
 */
#include "StandardIcons.h"

#include <QHash>
#include <QObject>

namespace standardicons {

namespace {

class IconStore : public QObject
{
public:
    explicit IconStore(QStyle *style)
        : QObject(style)
    {
        setObjectName(QLatin1String(Name));
    }

    static constexpr const char *Name = "tavroStandardIcons";
    QHash<int, QIcon> icons;
};

} // namespace

QIcon icon(QStyle *style, QStyle::StandardPixmap which)
{
    if (!style)
        return {};
    // IconStore has no Q_OBJECT, so by type findChild would match any QObject child; only the name
    // tells it apart.
    auto *store =
        style->findChild<IconStore *>(QLatin1String(IconStore::Name), Qt::FindDirectChildrenOnly);
    if (!store)
        store = new IconStore(style);
    const auto found = store->icons.constFind(int(which));
    if (found != store->icons.cend())
        return *found;
    const QIcon made = style->standardIcon(which);
    // A null icon is kept too, and not asked for again.
    store->icons.insert(int(which), made);
    return made;
}

} // namespace standardicons
