#pragma once

#include <QString>

class QWidget;

// The window part of modApi: the file's properties on the screen.
namespace modApiWidgets {

// Opens a small window with the properties (modApi::fileProperties); it
// closes and deletes itself. Nothing is reported.
QWidget *showFileProperties(const QString &path, QWidget *parent = nullptr);

} // namespace modApiWidgets
