#include "MDIForm1.h"

MDIForm1::MDIForm1(const QString &versionText, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tavro %1").arg(versionText));
    resize(1024, 720);
}
