#pragma once

#include <QAbstractSocket>
#include <QString>

// Socket failures in the numbering of the socket control the program was
// designed around (10061 for a refused connection, 11001 for an unknown host,
// ...), with that control's descriptions.
namespace socketerrors {

int number(QAbstractSocket::SocketError error);
QString description(int number);

} // namespace socketerrors
