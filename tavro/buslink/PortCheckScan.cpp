/*
 * Probes COM numbers in turn, collects those that exist as rows and writes the checked ones to the
 * ini file. During a scan the last row is a working row: it shows the number being tested and is
 * kept only if the port exists. Saving and the hint read the rows the scan left, so a scan comes
 * first.
 */
#include "PortCheckScan.h"

#include "CIniFile.h"

namespace {

const QString kSection = QStringLiteral("AddComPorts");
const QString kKey = QStringLiteral("AddPort");

} // namespace

void PortCheckScan::scanPorts(int maxComPort, PortProbe &probe,
                              const std::function<bool(int)> &inComMenu,
                              const std::function<void()> &redraw)
{
    rows.clear();
    rows.append(Row());
    for (int i = 1; i <= maxComPort; ++i) {
        // Taken anew each pass, since appending may move the rows; redraw must not change the list
        // meanwhile.
        Row &row = rows.last();
        row.text = QStringLiteral("COM%1").arg(i);
        row.status = QStringLiteral("testing...");
        if (redraw)
            redraw();
        const PortProbe::Result r = probe.tryOpen(i);
        if (r.number == 0)
            row.status = QStringLiteral("ok");
        else if (r.number == kPortNotOpen)
            row.status = QStringLiteral("error %1").arg(r.number);
        else
            row.status = r.description;
        if (redraw)
            redraw();
        if (r.number == 0 || r.number == kPortAlreadyOpen || r.number == kPortNotOpen) {
            row.tag = QString::number(i);
            row.checked = inComMenu && inComMenu(i);
            rows.append(Row());
        }
        // Any other error: the row is reused for the next number.
    }
    // An untagged last row is the spare one or a number that failed.
    if (rows.last().tag.isEmpty())
        rows.removeLast();
}

bool PortCheckScan::saveEnabled() const
{
    for (const Row &row : rows)
        if (row.checked)
            return true;
    return false;
}

QString PortCheckScan::step2Hint() const
{
    return rows.isEmpty()
               ? QStringLiteral("Select the ports you want Tavro to use\nNo Ports found.")
               : QStringLiteral("Select the ports you want Tavro to use\nand click [save].");
}

void PortCheckScan::savePorts(CIniFile &ini, int maxComPort) const
{
    if (rows.isEmpty())
        return;
    // Old keys go first, as positions may leave gaps: with rows 1 and 3 checked, only AddPort1 and
    // AddPort3 are written.
    for (int n = 1; n <= maxComPort; ++n)
        ini.DeleteKey(kSection, kKey + QString::number(n));
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].checked)
            ini.WriteString(kSection, kKey + QString::number(i + 1), rows[i].tag);
}
