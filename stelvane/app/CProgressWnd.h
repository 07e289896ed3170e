#pragma once

#include <QDialog>

#include <memory>

class CStatusSink;
class QLabel;

// A job's progress window: the text on yellow, no caption. While it shows,
// its owner takes no input but its close. Enter and Esc go to the sink (OK,
// cancel); neither closes the window, the job does by hiding its sink.
class CProgressWnd : public QDialog
{
    Q_OBJECT

public:
    CProgressWnd(std::weak_ptr<CStatusSink> sink, QWidget *owner);
    ~CProgressWnd() override;

    void setSink(std::weak_ptr<CStatusSink> sink) { m_sink = std::move(sink); }
    void setText(const QString &text);
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    std::weak_ptr<CStatusSink> m_sink;
    QLabel *m_label;
};
