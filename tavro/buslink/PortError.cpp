/*
 * Formats a port error's number, source and description into its texts.
 */
#include "PortError.h"

// m_what reads the members, as the parameters are already moved from.
PortError::PortError(int number, QString source, QString description)
    : m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description))
    , m_what(QStringLiteral("%1 (%2) [%3]").arg(number).arg(m_description, m_source).toStdString())
{}

QString PortError::errorPart() const
{
    return QStringLiteral("Error ") + QString::number(m_number) + QStringLiteral(" (") +
           m_description;
}
