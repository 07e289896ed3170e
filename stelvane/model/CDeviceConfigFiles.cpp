// The configuration model's files: description programs and saved
// configurations read from chunk files, and the current configuration
// written as a ".defg" file.

#include "CChunkFile.h"
#include "CChunkIterator.h"
#include "CDeviceConfig.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <stdexcept>

using namespace descprogram;

namespace {
constexpr uint16_t GroupVersion = 1;
constexpr uint16_t MemoryVersion = 1;
constexpr uint16_t ProgramChunkVersion = 2;
constexpr uint8_t AreaRecordKind = 9;
// Both WriteMemoryChunk and the reader store the record count in 16 bits, but an image of more
// than this many areas is refused before anything is written.
constexpr unsigned MaxAreaRecords = 255;

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Ends a load the way a broken file does: the caller forgets the device.
struct LoadAbandoned
{};
} // namespace

// The path serves twice after opening: it is named in the damage message, and SelectFileDevice
// uses it to find or make the device entry that stands for the file.
int CDeviceConfig::LoadFile(const std::string &path, unsigned flags, const std::string &name)
{
    CChunkFile file;
    if (!file.OpenRead(qs(path)))
        return 0;
    return LoadChunks(file, flags, name, path);
}

// Loading from memory has no path, so an empty one travels down to the device lookup and the
// messages.
int CDeviceConfig::LoadFileBytes(const QByteArray &bytes, unsigned flags, const std::string &name)
{
    CChunkFile file;
    if (!file.OpenReadBytes(bytes))
        return 0;
    return LoadChunks(file, flags, name, std::string());
}

// Enters the scanned chunks one by one and ORs the kinds that ReadChunk reports into the result.
// Zero means failure throughout, so a successful chunk must report a nonzero kind. Loading a saved
// configuration can come back here for a nested description file, which then has its own walk and
// its own handler for LoadAbandoned.
int CDeviceConfig::LoadChunks(CChunkFile &file, unsigned flags, const std::string &name,
                              const std::string &path)
{
    m_lastLoadError.clear();
    if (file.Scan() <= 0)
        return 0;
    int result = 0, last = 0;
    try {
        CChunkIterator chunks(file, CChunkIterator::Chunks);
        while (ChunkEntry *entry = chunks.Next()) {
            if (!file.EnterChunk(entry))
                continue;
            last = ReadChunk(file, entry, flags, name, path);
            // LeaveChunk is called with false here to detect unread bytes, which is why each
            // branch of ReadChunk must read or skip its chunk to the end.
            if (last == 0 || !file.LeaveChunk(false)) {
                // A chunk that failed or left bytes unread breaks the file.
                ForgetDevice();
                // A more exact message set while the chunk was read is kept; the general one only
                // fills the gap.
                if (m_lastLoadError.empty())
                    m_lastLoadError = "The file " + path + " is damaged or has a wrong format.";
                return 0;
            }
            result |= last;
            // Bit 0 asks for the default program to be installed first. It is dropped after the
            // first chunk read, because a later chunk would otherwise wipe out what an earlier one
            // had loaded.
            flags &= ~1u;
        }
    } catch (const LoadAbandoned &) {
        // ReportLoadError has already forgotten the device and stored its text before throwing, so
        // nothing is left to do here.
        return 0;
    }
    // If no chunk could be entered, last is still 0 and the load counts as failed.
    return last ? result : 0;
}

int CDeviceConfig::ReadChunk(CChunkFile &file, ChunkEntry *entry, unsigned flags,
                             const std::string &name, const std::string &path)
{
    switch (file.currentTag()) {
    case CChunkFile::TagGroup:
        if (flags & 1)
            InstallDefaultProgram(true);
        if (file.currentVersion() != GroupVersion)
            return 0;
        file.ReadString();
        // The nested chunks follow inside; the walk visits them on its own.
        file.Skip(file.unreadBytes());
        return LoadedProgram;
    case CChunkFile::TagProgram: {
        if (flags & 1)
            InstallDefaultProgram(true);
        // The program is taken as one whole body, because LoadStlvChunk parses from memory. The
        // facts passed with it describe the whole file, not just this chunk.
        const quint32 size = file.unreadBytes();
        QByteArray body(qsizetype(size), '\0');
        if (!file.ReadBytes(body.data(), size))
            return 0;
        CDescInterpreter::FileFacts facts;
        facts.length = uint32_t(file.GetLength());
        facts.checksum = file.ComputeCrc();
        facts.time = file.GetModificationTime();
        CCfgBlock *block = LoadStlvChunk(m_programs, entry->tag, entry->version,
                                         reinterpret_cast<const uint8_t *>(body.constData()),
                                         std::size_t(body.size()), name, facts);
        if (!block)
            return 0;
        // Selecting the block at once matters for files that also hold a memory chunk:
        // LoadConfigFile matches its records against the areas of the program in force.
        SelectProgramBlock(block);
        return LoadedProgram;
    }
    case CChunkFile::TagMemory:
        return LoadConfigFile(file, path, false);
    case CChunkFile::TagOldMemory:
        return LoadConfigFile(file, path, true);
    default:
        file.Skip(file.unreadBytes());
        return LoadedOther;
    }
}

// Does not return: it throws LoadAbandoned, so it may only be called below the try block in
// LoadChunks. The text is stored after ForgetDevice and before the callback, so the callback can
// already read it as the last error.
void CDeviceConfig::ReportLoadError(const std::string &text)
{
    ForgetDevice();
    m_lastLoadError = text;
    if (m_reportError)
        m_reportError(text);
    throw LoadAbandoned();
}

bool CDeviceConfig::SelectFileDevice(const std::string &path, uint32_t configId, uint32_t serial,
                                     uint16_t type, uint16_t version,
                                     const std::string &descriptionId)
{
    // The device entry comes from the callback. Without a callback, or when it returns null, the
    // current device stays selected and the caller goes on with that.
    CfgDevice *device = m_fileDevices
                            ? m_fileDevices(path, configId, serial, type, version, descriptionId)
                            : nullptr;
    if (!device)
        return false;
    device->fileEntry = true;
    device->filePath = path;
    device->configId = configId;
    device->serialNumber = serial;
    device->deviceType = type;
    device->programVersion = version;
    // An empty id leaves the entry's own description id in place, which LoadConfigFile may then
    // use to search for a description.
    if (!descriptionId.empty())
        device->descriptionId = descriptionId;
    m_device = device;
    return true;
}

int CDeviceConfig::LoadConfigFile(CChunkFile &file, const std::string &path, bool oldFormat)
{
    if (file.currentVersion() != MemoryVersion) {
        char text[1024];
        // The output is cut to the buffer, so a very long product name shortens the message and
        // cannot overrun it.
        std::snprintf(text, sizeof text,
                      "You try to load a file, that is incompatible with\r\nthis version of the PC "
                      "program:\r\n\r\n     %s\r\n\r\nThis could mean the file has been damaged or "
                      "it was\r\ngenerated by a later version of %s.\r\n\r\nAn update may solve "
                      "this problem.\r\n",
                      m_programVersionText.c_str(), m_productName.c_str());
        ReportLoadError(text);
    }
    std::string programName;
    if (!oldFormat) {
        file.ReadString();
        if (file.ReadByte() != 0) {
            // A marked image is of a kind this program does not read.
            return file.LeaveChunk(true) ? LoadedOther : 0;
        }
    }
    const uint32_t configId = file.ReadU32();
    const uint16_t version = file.ReadU16();
    const uint16_t type = file.ReadU16();
    const uint32_t serial = file.ReadU32();
    if (!oldFormat) {
        file.ReadU32(); // the program block's id
        programName = file.ReadString().toStdString();
    } else {
        file.ReadString();
    }
    // The header reads are checked together here, before any of their values is used to select a
    // device.
    if (file.error() != CChunkFile::NoError)
        return 0;
    bool selected = false;
    if (SelectFileDevice(path, configId, serial, type, version, programName)) {
        CfgDevice *device = m_device;
        selected = true;
        // If the device cannot be selected with the programs at hand, the description folders are
        // searched. The outcome is not tested here; the area count below decides whether a usable
        // program is present.
        if (!SelectDevice(device))
            LoadDescriptionFor(configId, 0, device->descriptionId, m_descriptionFolders);
    }
    // Without areas there is nowhere to put the image. The call throws, so the code below can rely
    // on at least one area.
    if (!AreaCount())
        ReportLoadError(
            "You try to load a device dependent configuration file. This cannot be\r\ndone in "
            "this context, because no valid device setup is present in memory.\r\n\r\nSelect a "
            "device and make sure its current settings are shown in\r\nthe main view first (use "
            "function [Device],[show Version] to reload)\r\n");
    // With an offline device the file simply becomes its image. Otherwise the areas are also
    // marked modified, since their contents come from the file and not from the device.
    const uint8_t loadedStatus = DeviceIsOffline() ? AreaLoaded : (AreaLoaded | AreaModified);
    bool readError = false;
    if (!oldFormat) {
        const unsigned count = file.ReadU16();
        for (unsigned r = 0; r < count && !readError; ++r) {
            const uint8_t kind = file.ReadByte();
            const uint8_t id = file.ReadByte();
            file.ReadByte(); // transfer flags: the program's count
            const uint16_t length = file.ReadU16();
            if (file.error() != CChunkFile::NoError) {
                readError = true;
                break;
            }
            uint8_t *status = nullptr;
            // A record fits only if its kind, id and length all agree with an area of the current
            // program. Say the file holds id 3 with 32 bytes and the program defines id 3 with 16:
            // no area matches, the 32 bytes are skipped and the next record is read.
            for (unsigned i = 0; i < AreaCount() && !status; ++i) {
                MemoryArea area;
                if (kind == AreaRecordKind && AreaEntry(i, area) && area.id == id &&
                    area.length == length)
                    status = AreaPointer(i);
            }
            if (!status) {
                file.Skip(length);
                continue;
            }
            *status &= uint8_t(~AreaLoaded);
            // An area's status byte sits directly before its data, hence the offset of one. The
            // loaded bit was cleared above, so an area whose read breaks off does not pass for
            // loaded.
            if (!file.ReadBytes(reinterpret_cast<char *>(status + 1), length))
                readError = true;
            else
                *status |= loadedStatus;
        }
    } else {
        // The old format has no record count, kind or id: areas follow in program order, each with
        // its index and length. A differing length fails the load here, whereas the newer format
        // skips such a record.
        for (unsigned i = 0; i < AreaCount() && !readError; ++i) {
            MemoryArea area;
            if (!AreaEntry(i, area))
                continue;
            if (file.ReadByte() != i)
                continue;
            const uint16_t length = file.ReadU16();
            uint8_t *status = AreaPointer(i);
            if (file.error() != CChunkFile::NoError || length != area.length || !status) {
                readError = true;
                break;
            }
            *status &= uint8_t(~AreaLoaded);
            if (!file.ReadBytes(reinterpret_cast<char *>(status + 1), length))
                readError = true;
            else
                *status |= loadedStatus;
        }
    }
    if (m_device && DeviceIsOffline())
        FillIdentification(*m_device);
    if (selected)
        Notify(NotifyConfigLoaded);
    // Returning 0 makes LoadChunks forget the device, so a half-read image is not kept as the
    // current one.
    return readError ? 0 : LoadedImage;
}

std::vector<std::string>
CDeviceConfig::FindDescriptionFile(uint32_t configId, const std::vector<std::string> &folders) const
{
    std::vector<std::string> found;
    // The id is padded to eight upper-case hex digits: 0x1A2B gives the pattern 00001A2B_*.dfg.
    const QString pattern = QString::asprintf("%08X_*.dfg", unsigned(configId));
    for (const std::string &folder : folders) {
        const QDir dir(qs(folder));
        // Files are sorted by name within a folder, but the order of the folders comes first, so a
        // match in an earlier folder is tried before those in later ones.
        for (const QString &file : dir.entryList({pattern}, QDir::Files, QDir::Name))
            found.push_back(dir.filePath(file).toStdString());
    }
    return found;
}

bool CDeviceConfig::LoadDescriptionFor(uint32_t configId, unsigned flags, const std::string &name,
                                       const std::vector<std::string> &folders)
{
    for (const std::string &file : FindDescriptionFile(configId, folders)) {
        if (LoadFile(file, flags, name) && SelectDevice(m_device))
            return true;
    }
    return false;
}

bool CDeviceConfig::NewConfigForFile(const std::string &path)
{
    // The new entry keeps the current configuration id and starts with 1 as serial number, type
    // and version.
    if (!SelectFileDevice(path, m_configId, 1, 1, 1))
        return false;
    const bool found = SelectDevice(m_device);
    BlankImage();
    FillIdentification(*m_device);
    Notify(NotifyConfigLoaded);
    // The result only tells whether the device could be selected; the image is blanked and the
    // notice sent either way.
    return found;
}

bool CDeviceConfig::SaveConfigFile(const std::string &path)
{
    // Tested before the file is opened, so an incomplete image never gets as far as the target
    // file.
    if (!AllAreasLoaded())
        return false;
    CChunkFile file;
    if (!file.OpenWrite(qs(path)))
        return false;
    const bool ok = WriteConfigChunks(file);
    if (!ok) {
        // Dropping the writer unfinished keeps any old file as it was.
        return false;
    }
    file.CloseWrite();
    return file.IsGood();
}

bool CDeviceConfig::SaveConfigBytes(QByteArray &bytes)
{
    if (!AllAreasLoaded())
        return false;
    CChunkFile file;
    if (!file.OpenWriteBytes(&bytes))
        return false;
    const bool ok = WriteConfigChunks(file);
    // The writer is closed even after a failure, and the result then combines both outcomes. On
    // false the caller should not use the bytes.
    file.CloseWrite();
    return ok && file.IsGood();
}

// Nests the program chunk and then the memory chunk inside one group chunk. The order matters on
// loading: the program must be selected before the memory records can be matched to its areas.
bool CDeviceConfig::WriteConfigChunks(CChunkFile &file)
{
    file.BeginContainer(CChunkFile::TagContainer);
    file.BeginWriteChunk(CChunkFile::TagGroup, GroupVersion);
    const std::string versionText = m_device ? m_device->VersionCfgText() : std::string();
    file.WriteString(qs("Saved config: " + versionText + "\r\nsaved by " + m_programVersionText));
    bool ok = WriteProgramChunk(file) && WriteMemoryChunk(file);
    // The group and the container are ended even if an inner chunk failed, which keeps begin and
    // end calls paired.
    file.EndChunk();
    file.EndContainer(CChunkFile::TagTrailer);
    return ok && file.IsGood();
}

bool CDeviceConfig::WriteProgramChunk(CChunkFile &file)
{
    const CCfgBlock *block = m_currentBlock;
    if (!block)
        return false;
    // A block without a tag of its own is written under the general program tag.
    file.BeginWriteChunk(block->tag() ? block->tag() : CChunkFile::TagProgram, ProgramChunkVersion);
    file.WriteString(qs(block->name()));
    file.WriteBytes(reinterpret_cast<const char *>(block->data().data()),
                    qint64(block->data().size()));
    file.EndChunk();
    return file.IsGood();
}

bool CDeviceConfig::WriteMemoryChunk(CChunkFile &file)
{
    const unsigned count = AreaCount();
    if (count > MaxAreaRecords || !m_currentBlock)
        return false;
    // Every area is checked before the chunk is begun, so a missing area fails the save without
    // leaving a partial memory chunk.
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *status = LoadArea(i);
        if (!status || !(*status & AreaLoaded))
            return false;
    }
    file.BeginWriteChunk(CChunkFile::TagMemory, MemoryVersion);
    // From here the fields must keep the order and widths that LoadConfigFile reads. The zero byte
    // after the empty string marks an image it accepts; any other value makes it pass over the
    // chunk.
    file.WriteString(QString());
    file.WriteByte(0);
    file.WriteU32(m_configId);
    file.WriteU16(m_programVersion);
    file.WriteU16(m_deviceType);
    file.WriteU32(m_serialNumber);
    file.WriteU32(m_currentBlock->id());
    file.WriteString(qs(m_currentBlock->name()));
    file.WriteU16(uint16_t(count));
    for (unsigned i = 0; i < count; ++i) {
        MemoryArea area;
        AreaEntry(i, area);
        const uint8_t *status = AreaPointer(i);
        // Each record has five bytes of header (kind, id, flags and a two-byte length) before its
        // data, so a 16-byte area takes 21 bytes. The status byte is left out.
        file.WriteByte(AreaRecordKind);
        file.WriteByte(area.id);
        file.WriteByte(area.flags);
        file.WriteU16(area.length);
        file.WriteBytes(reinterpret_cast<const char *>(status + 1), area.length);
    }
    file.EndChunk();
    return file.IsGood();
}
