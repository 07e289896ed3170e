#include "CIniFile.h"

#include "IniDocument.h"
#include "UserPaths.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr qint64 kNsPerSecond = 1'000'000'000;

qint64 nowNs()
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

// Errors reach the trace; the members themselves report nothing, and the
// program goes on with defaults.
void warn(const QString &why)
{
    qWarning().noquote() << "settings:" << why;
}

QStringList numberedFromOne(const QStringList &names)
{
    QStringList list;
    list.reserve(names.size() + 1);
    list.append(QString());
    list.append(names);
    return list;
}

} // namespace

CIniFile::CIniFile()
{
    QString folder = userpaths::programDir();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    m_filename = folder + userpaths::programName() + QStringLiteral(".ini");
}

CIniFile::CIniFile(const QString &fileName)
    : m_filename(fileName)
{}

CIniFile CIniFile::inMemory(QByteArrayView bytes)
{
    CIniFile ini{QString()};
    ini.m_memory = std::make_shared<IniDocument>(IniDocument::parse(bytes));
    return ini;
}

QString CIniFile::resolvedPath() const
{
    if (m_filename.isEmpty())
        return QString();
    return userpaths::resolveSettingsFile(m_filename);
}

QString CIniFile::readError() const
{
    const QString path = resolvedPath();
    if (path.isEmpty())
        return QString();
    QByteArray bytes;
    QString error;
    if (IniDocument::readFile(path, &bytes, &error) != IniDocument::LoadResult::Failed)
        return QString();
    return error.isEmpty() ? QStringLiteral("cannot be read") : error;
}

std::shared_ptr<const IniDocument> CIniFile::document(const QString &path, bool forChange) const
{
    static const auto empty = std::make_shared<const IniDocument>();
    if (m_memory)
        return m_memory;
    if (path.isEmpty())
        return forChange ? nullptr : empty;
    // One stat says the file is the one read last, once its times are old
    // enough to be told from a later write's; until then the bytes decide.
    const FileStamp stamp = FileStamp::of(path);
    const bool sameStamp = m_cache && path == m_cachePath && stamp == m_cacheStamp;
    if (sameStamp && m_cacheSettled)
        return m_cache;
    const qint64 readAt = nowNs();
    // Not settled yet (written just now): the bytes decide. Most such calls
    // find the bytes read last, so they are compared in a buffer kept for
    // that, without a new read buffer or a new document.
    if (sameStamp && holdsCachedBytes(path)) {
        m_cacheSettled = stamp.settledAt(readAt);
        return m_cache;
    }
    QByteArray bytes;
    QString error;
    if (IniDocument::readFile(path, &bytes, &error) == IniDocument::LoadResult::Failed) {
        m_cache.reset();
        // A file we could not read is not overwritten: that would lose it.
        warn(forChange ? error + QStringLiteral(" (not changed)") : error);
        return forChange ? nullptr : empty;
    }
    if (!m_cache || path != m_cachePath || bytes != m_cacheBytes) {
        m_cache = std::make_shared<const IniDocument>(IniDocument::parse(bytes));
        m_cachePath = path;
        m_cacheBytes = std::move(bytes);
    }
    // Taken before the read: a write during it leaves other times.
    m_cacheStamp = stamp;
    m_cacheSettled = stamp.settledAt(readAt);
    return m_cache;
}

bool CIniFile::holdsCachedBytes(const QString &path) const
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One byte more than expected, so a longer file shows in the first read.
    const qsizetype want = m_cacheBytes.size() + 1;
    m_compareBytes.resize(want);
    qsizetype have = 0;
    bool atEnd = false;
    while (have < want) {
        const ssize_t n = ::read(fd, m_compareBytes.data() + have, size_t(want - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            atEnd = n == 0;
            break;
        }
        have += n;
    }
    ::close(fd);
    return atEnd && have == m_cacheBytes.size() &&
           std::memcmp(m_compareBytes.constData(), m_cacheBytes.constData(), size_t(have)) == 0;
}

CIniFile::FileStamp CIniFile::FileStamp::of(const QString &path)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * kNsPerSecond + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * kNsPerSecond + st.st_ctim.tv_nsec;
    return stamp;
}

bool CIniFile::FileStamp::settledAt(qint64 readAtNs) const
{
    if (!exists)
        return false;
    // Times in whole milliseconds or coarser come from a file system that
    // keeps them coarsely.
    const bool fine = modifiedNs % 1'000'000 != 0 || changedNs % 1'000'000 != 0;
    const qint64 margin = fine ? FineTimesNs : CoarseTimesNs;
    return std::max(modifiedNs, changedNs) + margin < readAtNs;
}

QStringList CIniFile::GetAllSectionNames() const
{
    return numberedFromOne(document(resolvedPath(), false)->sectionNames());
}

QStringList CIniFile::GetAllKeyNames(const QString &sectionName) const
{
    return numberedFromOne(document(resolvedPath(), false)->keyNames(sectionName));
}

template <typename Change>
void CIniFile::change(Change &&edit)
{
    if (m_memory) {
        edit(*m_memory);
        return;
    }
    if (m_filename.isEmpty())
        return;
    const QString path = resolvedPath();
    const std::shared_ptr<const IniDocument> current = document(path, true);
    if (!current)
        return;
    IniDocument doc = *current;
    if (!edit(doc))
        return;
    QString error;
    if (!doc.save(path, &error)) {
        warn(error);
        return;
    }
    // What we wrote is what the next read will find, unless someone else
    // writes in between (then the bytes differ and it is read again). The
    // file was written just now, so its stamp is not settled yet.
    m_cachePath = path;
    m_cacheBytes = doc.toBytes();
    m_cache = std::make_shared<const IniDocument>(std::move(doc));
    m_cacheSettled = false;
}

CIniFile::Entries CIniFile::GetSectionEntries(const QString &sectionName) const
{
    Entries list;
    if (m_filename.isEmpty() && !m_memory)
        return list;
    for (IniDocument::Entry &e : document(resolvedPath(), false)->entries(sectionName))
        list.emplace_back(std::move(e.key), std::move(e.value));
    return list;
}

void CIniFile::WriteSectionEntries(const QString &sectionName, const Entries &entries)
{
    std::vector<IniDocument::Entry> list;
    list.reserve(entries.size());
    for (const auto &[key, value] : entries)
        list.push_back({key, value});
    change([&](IniDocument &doc) {
        doc.replaceSection(sectionName, list);
        return true;
    });
}

void CIniFile::WriteKeys(const QString &sectionName, const KeyChanges &keys)
{
    change([&](IniDocument &doc) {
        bool changed = false;
        for (const auto &[key, value] : keys)
            changed = (value ? doc.setValue(sectionName, key, *value)
                             : doc.removeKey(sectionName, key)) ||
                      changed;
        return changed;
    });
}

void CIniFile::DeleteSection(const QString &sectionName)
{
    change([&](IniDocument &doc) { return doc.removeSection(sectionName); });
}

void CIniFile::DeleteKey(const QString &sectionName, const QString &KeyName)
{
    change([&](IniDocument &doc) { return doc.removeKey(sectionName, KeyName); });
}

void CIniFile::WriteString(const QString &sectionName, const QString &KeyName,
                           const QString &sString)
{
    change([&](IniDocument &doc) { return doc.setValue(sectionName, KeyName, sString); });
}

QString CIniFile::GetString(const QString &sectionName, const QString &KeyName,
                            const QString &defaultString) const
{
    if (m_filename.isEmpty() && !m_memory)
        return defaultString;
    return document(resolvedPath(), false)->value(sectionName, KeyName).value_or(defaultString);
}

void CIniFile::WriteNumber(const QString &sectionName, const QString &KeyName, qint32 lValue)
{
    WriteString(sectionName, KeyName, QString::number(lValue));
}

qint32 CIniFile::GetNumber(const QString &sectionName, const QString &KeyName,
                           qint32 defaultValue) const
{
    if (m_filename.isEmpty() && !m_memory)
        return defaultValue;
    const std::optional<QString> text =
        document(resolvedPath(), false)->value(sectionName, KeyName);
    // An empty value counts as missing, as with the profile functions.
    if (!text || text->isEmpty())
        return defaultValue;
    return parseNumber(*text);
}

qint32 CIniFile::parseNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Unsigned arithmetic: too many digits wrap around as they did in the
    // 32-bit original, instead of overflowing.
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        value = value * base + digit;
    }
    if (negative)
        value = 0u - value;
    return static_cast<qint32>(value);
}
