#pragma once

#include <QTimer>
#include <QWidget>

class CIniFile;
class DataWindowModel;
class QListView;

// The transponder data window: the data list in a list view. Selection and
// scrolling follow the model's newest line on a short timer, so a burst of
// lines costs one scroll, not one per line.
class frmData : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FollowIntervalMs = 30;

    frmData(DataWindowModel &model, CIniFile *ini, QWidget *parent = nullptr);

    QListView *List1() const { return m_list; }
    DataWindowModel &model() { return m_model; }

    void copyToClipBoard();
    void fontDialog();
    void loadFont();
    // Applies a pending selection and scroll at once.
    void followSelection();

signals:
    // A right click on the list without Shift, Ctrl or Alt: the main
    // window shows its context popup for this window at the point.
    void popUpRequested(const QPoint &globalPos);

private:
    void applyFont(const QFont &font);

    DataWindowModel &m_model;
    CIniFile *m_ini;
    QListView *m_list;
    QTimer m_follow;
    int m_pendingRow = -1;
    int m_appliedExtent = -1;
    bool m_relayout = false;
};
