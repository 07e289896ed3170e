#pragma once

#include "HttpDataList.h"
#include "HttpFileServer.h"
#include "HttpReplyBuilder.h"
#include "MsgBox.h"

#include <QWidget>

#include <functional>

class QAction;
class QTextEdit;
class QTimer;
class Windows;

// The HTTP server's tool window: it owns the server, shows its state in the
// caption and keeps the coloured event log of every connection, request and
// reply. Thin: serving is HttpFileServer's, replies are HttpReplyBuilder's.
class frmHttp : public QWidget
{
    Q_OBJECT

public:
    struct Setup
    {
        QString rootFolder; // the program folder
        QString address = QStringLiteral("127.0.0.1");
        quint16 port = 80;
        QString placeholder;
        bool writeLog = false;
        // The files never served (the log files), asked at each request.
        std::function<QStringList()> refusedFiles;
        // mox.appendToLogFile, for "httplog.txt".
        std::function<void(const QString &path, const QString &text)> appendToLogFile;
        // Writes [Http] "WriteLog".
        std::function<void(bool writeLog)> saveWriteLog;
        // The date-time text in front of each data line.
        std::function<QString()> dateTimeText;
        MsgBox::Presenter presenter = MsgBox::defaultPresenter();
        Windows *windows = nullptr;
    };

    explicit frmHttp(Setup setup, QWidget *parent = nullptr);
    ~frmHttp() override;

    // frmHttp.addDataString and getDataString.
    void addDataString(const QString &text) { m_dataList.addDataString(text); }
    QString getDataString(bool erase) { return m_dataList.getDataString(erase); }
    // frmHttp.startServer.
    void startServer();
    // Places the window as it was last closed ("HTTPWINDOW"); called once
    // it sits in its frame.
    void restorePlacement();
    // Closing from the program (shutdown) asks nothing.
    void closeFromProgram();

    HttpFileServer &server() { return m_server; }
    QTextEdit *txtLog() const { return m_txtLog; }
    // The path of httplog.txt.
    QString logFilePath() const { return m_logFile; }

    // The event log view is cut by this many characters once it holds more.
    static constexpr int MaxLogChars = 20000;
    static constexpr int CaptionRefreshMs = 500;
    // The event log view catches up with its entries this often.
    static constexpr int RenderIntervalMs = 30;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refreshCaption();
    void logEntry(const QString &black, const QString &red, const QString &blue);
    void renderLog();
    bool askClosing();

    Setup m_setup;
    HttpDataList m_dataList;
    HttpReplyBuilder m_builder;
    HttpFileServer m_server;
    QTextEdit *m_txtLog;
    QAction *m_writeLogItem;
    QTimer *m_timerServer;
    QTimer *m_renderTimer;
    QString m_logFile;
    int m_lastStateShown = -1;
    bool m_closingFromProgram = false;
};
