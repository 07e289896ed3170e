#pragma once

#include <QByteArray>

// What the UHF register image's owner asks of the power presets window: a
// power-table reply fills its boxes and shows it (loading it first when it
// is not loaded).
class ZubPowerTableView
{
public:
    virtual ~ZubPowerTableView() = default;
    // The reply's bytes after the area byte (at least the 50 of the table).
    virtual void showValues(const QByteArray &data) = 0;
};

// Without a window (headless runs, the program before its main window
// exists) the table is only counted.
class ZubPowerTableNoWindow final : public ZubPowerTableView
{
public:
    void showValues(const QByteArray &) override { ++m_tablesOffered; }
    int tablesOffered() const { return m_tablesOffered; }

private:
    int m_tablesOffered = 0;
};
