#include "Registry.h"

#include "AnsiCodec.h"
#include "RegistryStore.h"

namespace {

constexpr qsizetype kBufferBytes = 1024;

// A text value as read into the fixed buffer: too long (with its closing
// zero) reads as nothing, else the text up to its first zero.
QString bufferedText(const QString &text)
{
    if (ansi::fromText(text).size() + 1 > kBufferBytes)
        return {};
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

} // namespace

Registry::Registry(const RegistryStore *store)
    : m_store(store)
{}

QString Registry::readRegistryValue(Root root, const QString &subKey,
                                    const QString &valueName) const
{
    if (root == Root::CurrentUser)
        return bufferedText(m_store->userValue(subKey, valueName).value_or(QString()));

    return machineText(m_store->machineValue(subKey, valueName));
}

QString Registry::machineText(const RegistryStore::Value &v)
{
    switch (v.type) {
    case RegistryStore::Type::String:
    case RegistryStore::Type::ExpandString:
        return bufferedText(v.text);
    case RegistryStore::Type::DWord:
        return QString::number(v.number);
    default:
        return {};
    }
}

QString Registry::getProgramRegistryValue(const QString &valueName) const
{
    return readRegistryValue(Root::LocalMachine, QString::fromLatin1(programKey), valueName);
}
