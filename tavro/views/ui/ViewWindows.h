#pragma once

#include "frmBigCounter.h"
#include "frmData.h"
#include "frmMonitor.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CIniFile;
class QMdiArea;
class QMdiSubWindow;
class QWidget;
class TavroViews;
class Windows;

// The views' windows in the main window's MDI area: the monitor, the
// transponder data window and the big counter, each shown and unloaded as
// the settings ask.
class ViewWindows : public QObject
{
    Q_OBJECT

public:
    ViewWindows(TavroViews &views, QMdiArea *area, CIniFile *ini, std::function<bool()> busMode,
                QObject *parent = nullptr);
    ~ViewWindows() override;

    // Where the windows store their placement when they close (none: not
    // stored). They are placed by the main window's arrangement.
    void setPlacementStore(Windows *windows) { m_placement = windows; }
    // Stores the placement of each open window now: the program's shutdown,
    // before anything is taken down. The windows that are still open when
    // this object goes store nothing more.
    void savePlacements();

    frmMonitor *monitor() const { return m_monitor; }
    frmData *data() const { return m_data; }
    frmBigCounter *bigCounter() const { return m_bigCounter; }

    // Loads and shows the monitor, or unloads it (its text is lost).
    void showMonitor(bool show);
    void showDataWindow();
    void showBigCounter(bool show);

signals:
    // The monitor's "&Hide monitor window".
    void monitorHideRequested();
    // A right click in the data window or the big counter: the main
    // window's context popup for that window, at the point.
    void dataPopUpRequested(const QPoint &globalPos);
    void bigCounterPopUpRequested(const QPoint &globalPos);

private:
    QMdiSubWindow *addChild(QWidget *form);
    // Unloads the window, storing its placement under `placementKey` (none:
    // not stored).
    void removeChild(QWidget *form, const char *placementKey);

    TavroViews &m_views;
    QMdiArea *m_area;
    CIniFile *m_ini;
    std::function<bool()> m_busMode;
    Windows *m_placement = nullptr;
    QPointer<frmMonitor> m_monitor;
    QPointer<frmData> m_data;
    QPointer<frmBigCounter> m_bigCounter;
};
