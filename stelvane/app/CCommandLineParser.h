#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Reads start options from three sources, each able to override the earlier:
// ARGV chunks appended to the program file (preset arguments), the option
// file named after the program, and the real command line. Options are
// case-sensitive and start with "-" or "/". The program's own options are
// the derived class's (CAppCommandLineInfo).
class CCommandLineParser
{
public:
    enum ShellCommand { FileNew, FileOpen };

    CCommandLineParser() = default;
    virtual ~CCommandLineParser() = default;

    // Shows the help text; the application sets it (a message box, stdout).
    using HelpPresenter = std::function<void(const QString &text)>;
    void setHelpPresenter(HelpPresenter presenter) { m_helpPresenter = std::move(presenter); }

    // One argument. Options arrive without their leading "-" or "/".
    virtual void ParseParam(const QString &text, bool isOption, bool isLast);
    virtual void ShowHelp();
    // The option file named after the program: tried by its bare name in
    // the working folder, then beside the program file.
    virtual bool LoadIniOptions();
    virtual bool ReadOptionFile(const QString &path);
    virtual void ParseLine(const QString &text);
    virtual QString GetHelpText() const = 0;
    virtual bool ParseAppOption() { return false; }
    virtual bool TakesPlainArgument(const QString &) { return false; }
    virtual bool OptionsComplete() { return true; }

    // Preset arguments from the ARGV chunks of a chunk container file (none:
    // the program file). Always true: a missing container is no error.
    bool LoadPresetArguments(const QString &path = QString());

    // The real command line without the program name, as the framework's
    // loop hands it over: "-x" and "/x" are options (except an absolute path
    // that names an existing file), the last one marked.
    void ParseCommandLine(const QStringList &arguments);

    // Where the program file lives; tests point it elsewhere.
    void setProgramPath(const QString &path) { m_programPath = path; }
    QString programPath() const;

    bool m_bHelpShown = false;
    QStringList m_plainArguments;
    int m_nVerbose = 0;
    QString m_strFileName;
    ShellCommand m_nShellCommand = FileNew;

    // Bounds for outside input: an option file is read up to this size.
    static constexpr qint64 MaxOptionFileBytes = 1 << 20;

protected:
    // Matching against the current option (text without "-" or "/").
    bool isFlag(const char *name) const;
    bool matchText(const char *name, QString *value) const;
    bool matchNumber(const char *name, quint32 *value) const;
    bool matchHexNumber(const char *name, quint32 *value) const;
    static bool readUnsigned(const QString &text, int base, quint32 *value);

    QString m_currentOption;
    bool m_inOptionFile = false;
    // Reading the working folder's option file (not the program's own).
    bool m_inUntrustedFile = false;

private:
    HelpPresenter m_helpPresenter;
    QString m_programPath;
};
