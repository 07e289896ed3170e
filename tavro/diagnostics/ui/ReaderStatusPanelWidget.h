#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class ReaderStatusPanel;

// The main window's small "reader status" panel of the long-range HF
// reader: power, temperature and noise with their alarm colours, the error
// text and its picture, and "refresh", which asks for the status again. It
// shows what ReaderStatusPanel holds and follows its changes.
class ReaderStatusPanelWidget : public QWidget
{
    Q_OBJECT

public:
    ReaderStatusPanelWidget(ReaderStatusPanel &panel, std::function<void()> refresh,
                            QWidget *parent = nullptr);
    ~ReaderStatusPanelWidget() override;

    // Reads the panel again.
    void refreshView();

    QLabel *valueLabel(int index) const; // Label1(index)
    QLabel *picture() const { return m_image; }
    QPushButton *refreshButton() const { return m_refresh; }
    bool showsErrorPicture() const { return m_errorPicture; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Puts the picture on its label while the panel shows: the panel is
    // hidden for most readers, and a picture decodes several image files.
    void showPicture();

    ReaderStatusPanel &m_panel;
    std::function<void()> m_previousChanged;
    QLabel *m_labels[7] = {};
    QLabel *m_image = nullptr;
    QPushButton *m_refresh = nullptr;
    bool m_errorPicture = false;
    // Which picture the label holds: -1 none yet, else m_errorPicture's.
    int m_pictureOnLabel = -1;
};
