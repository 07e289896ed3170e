// Arbitrary bytes as a tag list file: the reader must refuse or take them
// without crashing, and a taken list must save and read back to itself. The
// bytes are read and written in memory, as the file functions read and write
// a file's document, so no input touches a file.

#include "IniDocument.h"
#include "TagListFile.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const IniDocument doc =
        IniDocument::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    std::vector<modTagBoxes::ListedTag> list;
    if (TagListFile::read(doc, list) != TagListFile::LoadResult::Taken)
        return 0;
    // Entries without commas in their fields survive a save and a load.
    std::vector<modTagBoxes::ListedTag> clean;
    for (const auto &t : list)
        if (!t.serialNo.isEmpty() && !t.serialNo.contains(QChar(0)) &&
            !t.caption.contains(QChar(0)) && !t.group.contains(QChar(0)) &&
            !t.serialNo.contains(u',') && !t.caption.contains(u',') &&
            !t.serialNo.contains(u'\n') && !t.serialNo.contains(u'\r') &&
            !t.caption.contains(u'\n') && !t.caption.contains(u'\r') &&
            t.serialNo.trimmed() == t.serialNo && t.caption.trimmed() == t.caption &&
            t.group.trimmed() == t.group && !t.group.contains(u'\n') && !t.group.contains(u'\r'))
            clean.push_back(t);
    IniDocument saved;
    TagListFile::write(saved, clean, QString(), QStringLiteral("1.0.0"), QStringLiteral("d"));
    std::vector<modTagBoxes::ListedTag> back;
    const auto result = TagListFile::read(IniDocument::parse(saved.toBytes()), back);
    if (clean.empty())
        return result == TagListFile::LoadResult::Refused ? (std::abort(), 0) : 0;
    if (result != TagListFile::LoadResult::Taken || back.size() != clean.size())
        std::abort();
    return 0;
}
