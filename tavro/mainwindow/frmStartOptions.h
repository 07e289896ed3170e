#pragma once

#include <QDialog>

class QCheckBox;
class TavroApp;

// The start-options dialog, opened before anything else when Shift and Ctrl
// are held at start. Each box stores its state at once into the flag the
// matching switch sets.
class frmStartOptions : public QDialog
{
    Q_OBJECT

public:
    explicit frmStartOptions(TavroApp &app, QWidget *parent = nullptr);

    QCheckBox *chkDebugOutput() const { return m_debugOutput; }
    QCheckBox *chkServer() const { return m_server; }
    QCheckBox *chkFft() const { return m_fft; }

private:
    QCheckBox *m_debugOutput;
    QCheckBox *m_server;
    QCheckBox *m_fft;
};
