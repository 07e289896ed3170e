#pragma once

#include "CTempFile.h"

#include <QString>

#include <memory>
#include <vector>

class CTempFileRegister;

// Temporary files owned together (the pages of the HTML view): cleared at
// once, each deleting its file.
class CTempFileList
{
public:
    explicit CTempFileList(CTempFileRegister &files);

    // The new file's name, or empty when none could be made.
    QString Add(const QString &stem, const QString &extension);
    void Clear();
    int count() const { return int(m_files.size()); }

private:
    CTempFileRegister &m_register;
    std::vector<std::unique_ptr<CTempFile>> m_files;
};
