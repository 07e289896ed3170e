#pragma once

#include <QWidget>

class CIniFile;
class DataWindowModel;
class QLabel;
class modBigCounter;

// The big counter: the data window's count text in a large font, for
// reading from a distance.
class frmBigCounter : public QWidget
{
    Q_OBJECT

public:
    frmBigCounter(DataWindowModel &model, modBigCounter &counter, CIniFile *ini,
                  QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void Clear() { setText(QString()); }
    void clearWindow() { Clear(); }
    // Inverts "ShowNumReads", saves it and refreshes the count.
    void mnuShowNumReadsClick();
    void fontDialog();

signals:
    // A right click on the count: the main window shows its context popup
    // for this window at the point.
    void popUpRequested(const QPoint &globalPos);

private:
    DataWindowModel &m_model;
    modBigCounter &m_counter;
    CIniFile *m_ini;
    QLabel *m_text;
};
