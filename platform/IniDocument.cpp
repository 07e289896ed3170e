#include "IniDocument.h"

#include "AnsiCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace {

// The blanks the profile functions strip around names and values; Ctrl-Z is
// among them because old editors ended text files with it.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r' || u == 0x1a;
}

QStringView trimmed(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// A value wrapped in one pair of matching quotes reads without them.
QString unquoted(QStringView value)
{
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.sliced(1, value.size() - 2).toString();
    return value.toString();
}

// Texts reach the file as C strings did: a zero character ends them. Line
// breaks would end the line early and let the rest become lines of its own (a
// section header, say); they are written as blanks.
QString singleLine(QStringView text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    QString out = (zero < 0 ? text : text.first(zero)).toString();
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return out;
}

// A section or key name as it stands in the file. Lookups use the same form,
// so a name is found under the spelling it was written with.
QString storedName(QStringView name)
{
    return trimmed(singleLine(name)).toString();
}

// The text that reads back as `value`.
QString encodedValue(QStringView value)
{
    const QString v = singleLine(value);
    const bool needsQuotes =
        !v.isEmpty() && (isBlank(v.front()) || isBlank(v.back()) ||
                         (v.size() >= 2 && isQuote(v.front()) && v.back() == v.front()));
    return needsQuotes ? u'"' + v + u'"' : v;
}

const QByteArray kBom("\xEF\xBB\xBF");

} // namespace

// Cuts a stream of bytes into lines as they arrive; each completed line is
// parsed at once, so only the unfinished line is held back.
class IniDocument::Parser
{
public:
    explicit Parser(IniDocument &doc)
        : m_doc(doc)
    {}

    void feed(QByteArrayView chunk)
    {
        qsizetype from = 0;
        while (from < chunk.size()) {
            const qsizetype nl = chunk.indexOf('\n', from);
            if (nl < 0) {
                m_pending.append(chunk.sliced(from));
                return;
            }
            m_pending.append(chunk.sliced(from, nl - from));
            emitLine(true);
            from = nl + 1;
        }
    }

    void finish()
    {
        if (!m_pending.isEmpty())
            emitLine(false);
    }

private:
    void emitLine(bool terminated)
    {
        QByteArray raw = std::move(m_pending);
        m_pending = QByteArray();
        QByteArray eol;
        if (terminated) {
            if (raw.endsWith('\r')) {
                raw.chop(1);
                eol = QByteArrayLiteral("\r\n");
            } else {
                eol = QByteArrayLiteral("\n");
            }
        }
        const qsizetype skip = (m_doc.m_lines.empty() && raw.startsWith(kBom)) ? kBom.size() : 0;
        m_doc.m_lines.push_back(parseLine(std::move(raw), std::move(eol), skip));
    }

    IniDocument &m_doc;
    QByteArray m_pending;
};

IniDocument::Line IniDocument::parseLine(QByteArray raw, QByteArray eol, qsizetype skip)
{
    Line line;
    const QString text = ansi::toText(QByteArrayView(raw).sliced(skip));
    line.raw = std::move(raw);
    line.eol = std::move(eol);

    const QStringView t = trimmed(text);
    if (t.isEmpty()) {
        line.kind = Kind::Blank;
        return line;
    }
    if (t.front() == u';') {
        line.kind = Kind::Comment;
        return line;
    }
    if (t.front() == u'[') {
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = storedName(t.sliced(1, close - 1));
            return line;
        }
        // An unclosed header is read as an ordinary line, as Windows does.
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return line; // Other: kept, but no entry
    // Names read as lookups read them, so every listed name can be looked up.
    QString key = storedName(t.first(eq));
    if (key.isEmpty())
        return line; // a value without a key cannot be addressed
    line.kind = Kind::Entry;
    line.name = std::move(key);
    line.value = unquoted(trimmed(t.sliced(eq + 1)));
    // The profile functions handed values out as C strings.
    if (const qsizetype zero = line.value.indexOf(QChar(0)); zero >= 0)
        line.value.truncate(zero);
    return line;
}

IniDocument IniDocument::parse(QByteArrayView bytes)
{
    IniDocument doc;
    Parser parser(doc);
    parser.feed(bytes);
    parser.finish();
    return doc;
}

IniDocument::LoadResult IniDocument::readFile(const QString &path, QByteArray *out, QString *error)
{
    out->clear();
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        out->clear();
        return LoadResult::Failed;
    };
    auto tooLarge = [&] {
        return fail(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxFileBytes));
    };

    const QFileInfo info(path);
    if (!info.exists())
        return LoadResult::Missing;
    if (info.isDir())
        return fail(QStringLiteral("%1 is a folder").arg(path));
    if (info.size() > kMaxFileBytes)
        return tooLarge();
    // Unbuffered: the bytes go straight into `out`, with no buffer of the
    // device's own in between.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));

    // Read straight into `out`: one allocation of the file's size and one
    // byte more, so the end shows in the first read. A file that grows while
    // we read makes `out` grow in steps up to the bound and no further.
    out->resize(std::min(info.size(), kMaxFileBytes) + 1);
    qint64 have = 0;
    for (;;) {
        if (have == out->size()) {
            if (have > kMaxFileBytes)
                return tooLarge();
            out->resize(std::min(have * 2, kMaxFileBytes + 1));
        }
        const qint64 n = file.read(out->data() + have, out->size() - have);
        if (n < 0)
            return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        if (n == 0)
            break;
        have += n;
    }
    out->truncate(have);
    return LoadResult::Loaded;
}

IniDocument::LoadResult IniDocument::load(const QString &path, IniDocument *out, QString *error)
{
    QByteArray bytes;
    const LoadResult result = readFile(path, &bytes, error);
    *out = parse(bytes);
    return result;
}

bool IniDocument::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

QByteArray IniDocument::toBytes() const
{
    qsizetype size = 0;
    for (const Line &line : m_lines)
        size += line.raw.size() + line.eol.size();
    QByteArray out;
    out.reserve(size);
    for (const Line &line : m_lines) {
        out.append(line.raw);
        out.append(line.eol);
    }
    return out;
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line &line : m_lines) {
        if (line.kind != Kind::Section || line.name.isEmpty())
            continue;
        const QString folded = line.name.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        names.append(line.name);
    }
    return names;
}

QStringList IniDocument::keyNames(QStringView section) const
{
    QStringList names;
    for (Entry &entry : entries(section))
        names.append(std::move(entry.key));
    return names;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype at = findKey(header, key);
    if (at < 0)
        return std::nullopt;
    return m_lines[at].value;
}

std::vector<IniDocument::Entry> IniDocument::entries(QStringView section) const
{
    std::vector<Entry> list;
    const qsizetype header = findSection(section);
    if (header < 0)
        return list;
    QSet<QString> seen;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line &line = m_lines[i];
        if (line.kind != Kind::Entry)
            continue;
        const QString folded = line.name.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        list.push_back({line.name, line.value});
    }
    return list;
}

void IniDocument::replaceSection(QStringView section, const std::vector<Entry> &entries)
{
    removeSection(section);
    const QString sectionName = storedName(section);
    if (sectionName.isEmpty() || entries.empty())
        return;
    // Where each key stands, so a repeated key changes its line as setValue
    // would instead of adding one.
    QHash<QString, qsizetype> lineOf;
    qsizetype header = -1;
    for (const Entry &entry : entries) {
        const QString keyName = storedName(entry.key);
        if (keyName.isEmpty())
            continue;
        if (header < 0) {
            header = qsizetype(m_lines.size());
            insertLine(header, ansi::fromText(u'[' + sectionName + u']'));
        }
        const QByteArray raw = ansi::fromText(keyName + u'=' + encodedValue(entry.value));
        const QString folded = keyName.toCaseFolded();
        const auto known = lineOf.constFind(folded);
        if (known != lineOf.constEnd()) {
            Line &line = m_lines[std::size_t(*known)];
            line =
                parseLine(ansi::fromText(line.name + u'=' + encodedValue(entry.value)), line.eol);
            continue;
        }
        lineOf.insert(folded, qsizetype(m_lines.size()));
        insertLine(qsizetype(m_lines.size()), raw);
    }
}

bool IniDocument::setValue(QStringView section, QStringView key, QStringView value)
{
    const QString sectionName = storedName(section);
    const QString keyName = storedName(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return false;
    const QString encoded = encodedValue(value);

    qsizetype header = findSection(section);
    if (header < 0) {
        header = qsizetype(m_lines.size());
        insertLine(header, ansi::fromText(u'[' + sectionName + u']'));
        insertLine(header + 1, ansi::fromText(keyName + u'=' + encoded));
        return true;
    }

    const qsizetype at = findKey(header, key);
    if (at >= 0) {
        // The key keeps its spelling in the file.
        const QByteArray raw = ansi::fromText(m_lines[at].name + u'=' + encoded);
        if (raw == m_lines[at].raw)
            return false;
        QByteArray eol = m_lines[at].eol;
        m_lines[at] = parseLine(raw, eol);
        return true;
    }

    // New keys go after the section's last line of content, so blank lines and
    // comments in front of the next section stay with that section.
    qsizetype insertAt = header + 1;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Entry || m_lines[i].kind == Kind::Other)
            insertAt = i + 1;
    insertLine(insertAt, ansi::fromText(keyName + u'=' + encoded));
    return true;
}

void IniDocument::setValues(QStringView section, const std::vector<Entry> &entries)
{
    // A name that does not read back as itself (an "=" in it, a leading ";"
    // or "[") goes one entry at a time, where setValue places it.
    const auto oneByOne = [&] {
        for (const Entry &e : entries)
            setValue(section, e.key, e.value);
    };
    const auto readsBack = [](const Line &line, const QString &folded) {
        return line.kind == Kind::Entry && line.name.toCaseFolded() == folded;
    };
    const qsizetype header = findSection(section);
    const QByteArray eol = lineEnding();
    // New keys go together after the section's last line of content, where
    // setValue puts each; existing keys (their first occurrence) change in
    // place. A section not in the file yet comes at its end, as
    // replaceSection writes it.
    const QString newSection = header < 0 ? storedName(section) : QString();
    if (header < 0 && newSection.isEmpty())
        return;
    qsizetype insertAt = header < 0 ? qsizetype(m_lines.size()) : header + 1;
    QHash<QString, qsizetype> lineOf;
    for (qsizetype i = header < 0 ? header : sectionEnd(header) - 1; i > header; --i) {
        const Line &line = m_lines[std::size_t(i)];
        if (insertAt == header + 1 && (line.kind == Kind::Entry || line.kind == Kind::Other))
            insertAt = i + 1;
        if (line.kind == Kind::Entry)
            lineOf.insert(line.name.toCaseFolded(), i); // the first one stays last
    }
    // Changed lines by index, applied once every name is known to be plain.
    std::unordered_map<qsizetype, Line> changed;
    std::vector<Line> added;
    QHash<QString, std::size_t> addedOf;
    for (const Entry &entry : entries) {
        const QString keyName = storedName(entry.key);
        if (keyName.isEmpty())
            continue;
        const QString encoded = encodedValue(entry.value);
        const QString folded = keyName.toCaseFolded();
        if (const auto known = lineOf.constFind(folded); known != lineOf.constEnd()) {
            // The key keeps its spelling in the file.
            const auto pending = changed.find(*known);
            const Line &line =
                pending != changed.end() ? pending->second : m_lines[std::size_t(*known)];
            const QByteArray raw = ansi::fromText(line.name + u'=' + encoded);
            if (raw != line.raw)
                changed[*known] = parseLine(raw, line.eol);
            continue;
        }
        if (const auto pending = addedOf.constFind(folded); pending != addedOf.constEnd()) {
            Line &line = added[*pending];
            line = parseLine(ansi::fromText(line.name + u'=' + encoded), eol);
            continue;
        }
        Line line = parseLine(ansi::fromText(keyName + u'=' + encoded), eol);
        if (!readsBack(line, folded)) {
            oneByOne();
            return;
        }
        addedOf.insert(folded, added.size());
        added.push_back(std::move(line));
    }
    for (auto &[at, line] : changed)
        m_lines[std::size_t(at)] = std::move(line);
    if (added.empty())
        return;
    if (header < 0)
        added.insert(added.begin(), parseLine(ansi::fromText(u'[' + newSection + u']'), eol));
    // Only the last line can lack a line ending; it needs one once a line
    // follows it.
    if (insertAt == qsizetype(m_lines.size()) && !m_lines.empty() && m_lines.back().eol.isEmpty())
        m_lines.back().eol = eol;
    m_lines.insert(m_lines.begin() + insertAt, std::make_move_iterator(added.begin()),
                   std::make_move_iterator(added.end()));
}

bool IniDocument::removeKey(QStringView section, QStringView key)
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return false;
    const qsizetype at = findKey(header, key);
    if (at < 0)
        return false;
    m_lines.erase(m_lines.begin() + at);
    return true;
}

bool IniDocument::removeSection(QStringView section)
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return false;
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + sectionEnd(header));
    return true;
}

qsizetype IniDocument::findSection(QStringView section) const
{
    const QString name = storedName(section);
    if (name.isEmpty())
        return -1;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, name))
            return qsizetype(i);
    return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < qsizetype(m_lines.size()) && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

qsizetype IniDocument::findKey(qsizetype header, QStringView key) const
{
    const QString name = storedName(key);
    if (name.isEmpty())
        return -1;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Entry && sameName(m_lines[i].name, name))
            return i;
    return -1;
}

QByteArray IniDocument::lineEnding() const
{
    for (const Line &line : m_lines)
        if (!line.eol.isEmpty())
            return line.eol;
    return QByteArrayLiteral("\r\n");
}

void IniDocument::insertLine(qsizetype at, const QByteArray &raw)
{
    const QByteArray eol = lineEnding();
    // Only the last line can lack a line ending; it needs one once a line
    // follows it.
    if (at == qsizetype(m_lines.size()) && !m_lines.empty() && m_lines.back().eol.isEmpty())
        m_lines.back().eol = eol;
    m_lines.insert(m_lines.begin() + at, parseLine(raw, eol));
}
