#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace testsupport {

// A scratch folder private to this test process, removed when it ends.
// XDG_CONFIG_HOME points below it, so nothing a test writes reaches the
// user's real settings.
QString scratchDir();

// A fresh, empty subfolder of the scratch folder.
QString freshDir(const QString &name);

// A byte array from a list of byte values: bytes({0x01, 0xFF}).
QByteArray bytes(std::initializer_list<int> values);

} // namespace testsupport
