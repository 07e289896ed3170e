#pragma once

#include <QTreeWidget>

class CConfigApp;
class CDeviceInfo;
class CDeviceList;
class QMenu;

// The device tree: the " OFFLINE" root with the opened files, then the ports
// with the devices found behind them. Each item holds its device-list node.
// A click or a key that selects an item makes its node the list's selection
// and posts 0x9005; the program's own highlighting posts nothing. The tree
// reads the list under its lock only while it builds or renews items.
class CLeftView : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int NodeRole = Qt::UserRole + 1;

    CLeftView(CConfigApp &app, CDeviceList &devices, QWidget *parent = nullptr);
    ~CLeftView() override;

    // The "&Device" menu a right click opens (owned by the frame).
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }

    void OnInitialUpdate();
    // A worker notification as an update hint.
    void OnUpdate(int hint, qint64 value);
    void SelectNode(CDeviceInfo *node);
    void Highlight(CDeviceInfo *node);
    void Refresh(CDeviceInfo *node);
    QTreeWidgetItem *findItem(const CDeviceInfo *node) const;
    static CDeviceInfo *nodeOf(const QTreeWidgetItem *item);
    // Right click at a point of the viewport: selects the item there and
    // opens the menu; false on an empty part.
    bool ShowContextMenu(const QPoint &viewportPoint, bool exec = true);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Taking the focus makes the first item current when none is; that is
    // not the operator's choice and selects nothing.
    void focusInEvent(QFocusEvent *event) override;

private:
    void Build(QTreeWidgetItem *parent, CDeviceInfo *first, bool select);
    void onCurrentItemChanged(QTreeWidgetItem *current);

    CConfigApp &m_app;
    CDeviceList &m_devices;
    QMenu *m_contextMenu = nullptr;
    bool m_programChange = false;
};
