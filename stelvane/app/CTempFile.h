#pragma once

#include <QString>

class CTempFileRegister;

// A short-lived file: a unique name in the temporary folder, created empty at
// once, noted in the shared list, deleted when the object ends. Without a
// register (or when no name could be had) the object has no file; owners
// test name().isEmpty().
class CTempFile
{
public:
    CTempFile() = default;
    CTempFile(CTempFileRegister &files, const QString &stem, const QString &extension);
    virtual ~CTempFile();
    CTempFile(const CTempFile &) = delete;
    CTempFile &operator=(const CTempFile &) = delete;

    // How many names are tried (1 .. limit - 1).
    virtual int nameLimit() const;

    QString name() const { return m_name; }

private:
    QString m_name;
};
