#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The live tag data a served page gets in place of its placeholder: every
// text the log function receives, with the date and time in front. Bounded:
// beyond 1000 lines each new line drops the oldest, so it holds 1001 at most.
class HttpDataList
{
public:
    // `now` gives the date-time text put in front of each line.
    explicit HttpDataList(std::function<QString()> now);

    // frmHttp.addDataString.
    void addDataString(const QString &text);
    // frmHttp.getDataString: the lines oldest first, each followed by "<br>"
    // and CR LF; empties the list when `erase`.
    QString getDataString(bool erase);

    qsizetype count() const { return m_lines.size(); }
    void clear() { m_lines.clear(); }

    // A line is dropped when the list already holds more than this.
    static constexpr qsizetype TrimAbove = 1000;

private:
    std::function<QString()> m_now;
    QStringList m_lines;
};
