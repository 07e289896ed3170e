#pragma once

#include "PlotModel.h"

#include <QWidget>

class CIniFile;
class QLabel;
class QScrollBar;
class ScaleCanvas;
class Windows;

// The plot window: the bytes of a received plot message as a curve around
// the zero level, stretched by the zoom of its scroll bar, with a movable
// zero line and the value of the sample under the pointer.
class frmPlot : public QWidget
{
    Q_OBJECT

public:
    frmPlot(CIniFile *ini, Windows *placement, QWidget *parent = nullptr);
    ~frmPlot() override;

    // The data bytes of the plot message just received.
    void setPoints(const QByteArray &data);

    const PlotModel &model() const { return m_model; }
    QScrollBar *zoomBar() const { return m_zoom; }
    QLabel *valueLabel() const { return m_value; }
    ScaleCanvas *canvas() const { return m_canvas; }
    // The zero line's height in pixels.
    int zeroLineY() const { return m_zeroY; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void redraw();
    void showValueAt(const QPoint &pos);
    void save();

    CIniFile *m_ini;
    Windows *m_placement;
    PlotModel m_model;
    ScaleCanvas *m_canvas = nullptr;
    QScrollBar *m_zoom = nullptr;
    QLabel *m_value = nullptr;
    bool m_dragging = false;
    bool m_saved = false;
    int m_zeroY = 0;
};
