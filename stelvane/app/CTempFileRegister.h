#pragma once

#include <QString>

// The list of temporary files shared by every running instance: a file
// "tarnell_tempfiles_<n>._ex" in the temporary folder, held open and locked
// (flock) for the instance's whole run, one full file name per line. On its
// first use an instance cleans up the lists that no running instance holds:
// it deletes the files they name and then the lists. Only plain files of the
// "tarnell_" prefix directly inside the temporary folder and owned by this
// user are ever deleted; a line naming anything else (another folder, "..",
// a list file) is skipped.
//
// The application owns the one register and hands it to every CTempFile.
class CTempFileRegister
{
public:
    static constexpr int NameLimit = 250; // names 1 to 249 are tried
    static constexpr qint64 MaxListBytes = 16 << 20;

    // An empty folder means the system's temporary folder; an empty program
    // name the running program's.
    explicit CTempFileRegister(const QString &folder = QString(),
                               const QString &programName = QString());
    ~CTempFileRegister();
    CTempFileRegister(const CTempFileRegister &) = delete;
    CTempFileRegister &operator=(const CTempFileRegister &) = delete;

    QString folder() const { return m_folder; }
    QString listFileName() const { return m_listName; }

    // The list exists after this (first call: clean-up, then creation);
    // false when it could not be created.
    bool ensureList();
    // Appends a name to the list and flushes it.
    void note(const QString &name);

    // A unique name "tarnell_<stem>_<n>.<ext>" (empty stem: the program's
    // name), created empty; when all are taken, the oldest is emptied and
    // reused. Empty when no name could be had.
    QString makeUniqueName(const QString &stem, const QString &extension) const;

    static QByteArray header();
    static QString namePrefix() { return QStringLiteral("tarnell_"); }

private:
    void cleanUpStaleLists();
    void cleanUpList(const QString &path);
    bool isOwnTempFile(const QString &line) const;
    bool createList();

    QString m_folder;
    QString m_programName;
    QString m_listName;
    int m_listFd = -1;
    bool m_listTried = false;
};
