#include "CMainFrame.h"

CMainFrame::CMainFrame(const QString &versionText, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Stelvane %1").arg(versionText));
    resize(900, 640);
}
