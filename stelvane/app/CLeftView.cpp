/*
 * Shows the device list as a tree and keeps the tree's current item in step with the list's
 * selection. An operator's choice goes through SelectNode, which changes the list and posts
 * 0x9005; notifications come in through OnUpdate and lead to Refresh or Highlight. Items hold bare
 * node addresses, so findItem gets from a node to its item by walking the tree. m_programChange is
 * raised while the tree changes itself, so that such changes are not taken for the operator's.
 */
#include "CLeftView.h"

#include "CConfigApp.h"
#include "CDeviceList.h"
#include "WorkerHost.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <functional>

CLeftView::CLeftView(CConfigApp &app, CDeviceList &devices, QWidget *parent)
    : QTreeWidget(parent)
    , m_app(app)
    , m_devices(devices)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { onCurrentItemChanged(current); });
}

CLeftView::~CLeftView()
{
    // Clearing can change the current item; with the flag up, that selects nothing in the list
    // while the view goes.
    m_programChange = true;
    clear();
}

CDeviceInfo *CLeftView::nodeOf(const QTreeWidgetItem *item)
{
    // An item without stored data, such as the first " OFFLINE" one, reads as 0 and so gives null.
    return item ? reinterpret_cast<CDeviceInfo *>(item->data(0, NodeRole).value<quintptr>())
                : nullptr;
}

void CLeftView::OnInitialUpdate()
{
    if (topLevelItemCount() == 0) {
        m_programChange = true;
        // Refresh rebuilds only a tree that has an item, so this placeholder lets the first call
        // through; it is cleared there.
        addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral(" OFFLINE")}));
        m_programChange = false;
        Refresh(nullptr);
    }
}

void CLeftView::OnUpdate(int hint, qint64 value)
{
    switch (hint) {
    case 0x9004: // a node was added
    case 0x9007: // a node was updated
        Refresh(recordOf(value));
        break;
    case 0x9005: // the selection changed
    case 0x9006: // the connection changed
        Highlight(m_devices.GetSelected());
        break;
    default:
        viewport()->update();
        break;
    }
}

void CLeftView::onCurrentItemChanged(QTreeWidgetItem *current)
{
    // Only the operator's clicks and keys select; the program's own changes
    // of the current item are not reacted to.
    if (m_programChange || !current)
        return;
    SelectNode(nodeOf(current));
}

void CLeftView::focusInEvent(QFocusEvent *event)
{
    const bool before = m_programChange;
    m_programChange = true;
    QTreeWidget::focusInEvent(event);
    // Restored rather than cleared, because the focus may arrive in the middle of a program
    // change.
    m_programChange = before;
}

void CLeftView::SelectNode(CDeviceInfo *node)
{
    if (!node || node == m_devices.GetSelected())
        return;
    // The list is changed before the notification is posted, since the handling of 0x9005
    // highlights whatever the list has selected by then.
    m_devices.SetSelected(node);
    Highlight(node);
    m_app.PostNotify(0x9005, recordValue(node));
}

QTreeWidgetItem *CLeftView::findItem(const CDeviceInfo *node) const
{
    // Without this test, null would match an item that holds no node.
    if (!node)
        return nullptr;
    std::function<QTreeWidgetItem *(QTreeWidgetItem *)> search = [&](QTreeWidgetItem *item) {
        if (nodeOf(item) == node)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem *found = search(item->child(i)))
                return found;
        return static_cast<QTreeWidgetItem *>(nullptr);
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (QTreeWidgetItem *found = search(topLevelItem(i)))
            return found;
    return nullptr;
}

void CLeftView::Highlight(CDeviceInfo *node)
{
    m_programChange = true;
    QTreeWidgetItem *item = findItem(node);
    if (item) {
        // Only reading the label needs the lock; findItem compares addresses without looking into
        // the nodes.
        m_devices.Lock();
        item->setText(0, node->GetTreeLabel());
        m_devices.Unlock();
        setCurrentItem(item);
    } else {
        setCurrentItem(nullptr);
        clearSelection();
    }
    m_programChange = false;
}

void CLeftView::Build(QTreeWidgetItem *parent, CDeviceInfo *first, bool select)
{
    // Takes first and the siblings after it. With select set, each becomes current in turn and the
    // last one stays so; their children are built without selecting.
    for (CDeviceInfo *node = first; node; node = node->m_next) {
        auto *item = new QTreeWidgetItem(QStringList{node->GetTreeLabel()});
        item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
        if (parent)
            parent->addChild(item);
        else
            addTopLevelItem(item);
        if (node->IsTopLevel())
            item->setExpanded(true);
        if (select)
            setCurrentItem(item);
        Build(item, node->m_firstChild, false);
        // A node below a port or device shows as soon as it is built.
        if (parent)
            parent->setExpanded(true);
    }
}

void CLeftView::Refresh(CDeviceInfo *node)
{
    m_programChange = true;
    CDeviceInfo *root = m_devices.Lock();
    bool done = false;
    // A node whose parent is shown is renewed or added in place. Otherwise, as for null or a
    // top-level node, the whole tree is rebuilt from the root.
    if (node && node->m_parent) {
        if (QTreeWidgetItem *parentItem = findItem(node->m_parent)) {
            if (QTreeWidgetItem *item = findItem(node)) {
                item->setText(0, node->GetTreeLabel());
                setCurrentItem(item);
            } else {
                Build(parentItem, node, true);
            }
            done = true;
        }
    }
    if (!done && topLevelItemCount() > 0) {
        clear();
        Build(nullptr, root, false);
    }
    m_devices.Unlock();
    m_programChange = false;
}

bool CLeftView::ShowContextMenu(const QPoint &viewportPoint, bool exec)
{
    QTreeWidgetItem *item = itemAt(viewportPoint);
    if (!item)
        return false;
    // Selects before the menu opens, so its commands meet the clicked node as the selection.
    SelectNode(nodeOf(item));
    if (exec && m_contextMenu)
        m_contextMenu->exec(viewport()->mapToGlobal(viewportPoint));
    return true;
}

void CLeftView::contextMenuEvent(QContextMenuEvent *event)
{
    ShowContextMenu(viewport()->mapFrom(this, event->pos()));
}
