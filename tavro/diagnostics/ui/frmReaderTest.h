#pragma once

#include "ReaderTestLog.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
struct ZubMeasurementRecord;

// The reader test window: the reader runs its read test after bus command
// 12 and reports a measurement per step; the window lists them, animates
// while the test runs, starts new tests and appends the results to the log
// file. While it is open the main window is disabled.
class frmReaderTest : public QDialog
{
    Q_OBJECT

public:
    static constexpr int AnimationMs = 250;
    static constexpr int AnimationFrames = 4;

    struct Services
    {
        // The program-wide UHF measurement record.
        const ZubMeasurementRecord *measurement = nullptr;
        // Bus command 12 without data.
        std::function<void()> sendReaderTest;
        // The comment box: the text, none on Cancel; none: an input box
        // owned by this window.
        std::function<std::optional<QString>(const QString &prompt, const QString &title)>
            askComment;
        // Appends the entry to the log file; the file's path.
        std::function<QString(const QString &entry)> appendToLogFile;
        // [Options] "ShowLogSuccess", and switching it off for good from the
        // notice (which this window owns).
        std::function<bool()> logSuccessWanted;
        std::function<void()> logSuccessOff;
        std::function<QString()> lastSerialNumber;
        // The date and time as the system writes them.
        std::function<QString()> now;
        // The main window: disabled while this window is open.
        QWidget *mainWindow = nullptr;
    };

    explicit frmReaderTest(Services services, QWidget *parent = nullptr);
    ~frmReaderTest() override;

    void fertig();
    void Start();
    void addItem(const QString &text);
    void addZubMessung();
    void saveToLogFile(bool always = true);

    const ReaderTestLog &log() const { return m_log; }
    QListWidget *list() const { return m_list; }
    QPushButton *newTestButton() const { return m_newTest; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *clearButton() const { return m_clear; }
    QTimer *animationTimer() const { return m_timer; }
    int animationFrame() const { return m_frame; }

signals:
    void unloaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showList();
    void nextFrame();

    Services m_services;
    ReaderTestLog m_log;
    QLabel *m_picture = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_newTest = nullptr;
    QPushButton *m_clear = nullptr;
    QTimer *m_timer = nullptr;
    int m_frame = -1;
};
