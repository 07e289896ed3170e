/*
 * Ties the page walks to one selected device: it picks the device's program, keeps an image of its
 * memory areas, moves areas over the link and turns posts into stored values and new pages. In the
 * image an area is a status byte with loaded and modified bits, followed by its data. The object
 * is its own data source, so bound values reach the image through LoadArea. A post goes through
 * ParsePostBody, FinishPost and ApplyAndBuildPage in that order: FinishPost decides what may be
 * applied, and ApplyAndBuildPage sends it, builds the page and clears the post state.
 */
#include "CDeviceConfig.h"

#include "CHtmlWriter.h"
#include "Transact.h"

#include <algorithm>
#include <cstring>

using namespace descprogram;

namespace {
constexpr uint32_t NoDeviceType = 0xFFFF;

bool isTrimmed(char c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// A number as the posts carry it: decimal, or hexadecimal after "0x". At most
// 32 bits; false when there is no digit or it runs longer.
bool parsePostNumber(const char *&p, const char *end, uint32_t &value)
{
    uint64_t v = 0;
    int base = 10;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // Set behind the prefix, so a bare "0x" has no digits and fails.
    const char *start = p;
    for (; p < end; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        // v is at most 0xFFFFFFFF before this step, so 16 times it plus 15 still fits 64 bits;
        // 4294967296 is refused at its tenth digit.
        v = v * unsigned(base) + unsigned(digit);
        if (v > 0xFFFFFFFFu)
            return false;
    }
    value = uint32_t(v);
    return p > start;
}
} // namespace

CDeviceConfig::CDeviceConfig()
{
    SetDataSource(this);
    // Only puts the default block in place; no header is read until a program is selected.
    InstallDefaultProgram(false);
    ResetMachine(0);
}

CDeviceConfig::~CDeviceConfig() = default;

// The frame of a page goes through m_html and the element records through the base's writer. With
// null the base falls back to its null writer while m_html stays null, so each use of m_html here
// needs its own check or an early return.
void CDeviceConfig::SetHtmlWriter(CHtmlWriter *writer)
{
    m_html = writer;
    SetWriter(writer);
}

void CDeviceConfig::Notify(int code)
{
    if (m_notify)
        m_notify(code, m_device);
}

// --- device and program -------------------------------------------------------

bool CDeviceConfig::SelectDevice(CfgDevice *device)
{
    m_device = device;
    m_serialNumber = device ? device->serialNumber : 0;
    m_deviceType = device ? device->deviceType : 0;
    m_programVersion = device ? device->programVersion : 0;
    m_configId = device ? device->configId : 0;
    SetDeviceName(device ? device->descriptionId : std::string());
    CCfgBlock *block =
        device ? m_programs.FindForDevice(device->descriptionId, device->configId) : nullptr;
    // Has to come before SizeImage, which lays out the image from the selected header's area
    // table.
    SelectProgramBlock(block);
    SizeImage();
    SetCurrentPage(0);
    m_pageRequest = 0;
    // A post from a page built before the change carries the old serial and no longer matches.
    ++m_pageSerial;
    // An offline device is described from its stored fields; otherwise the cleared mark makes the
    // next Identification() call ask the device.
    if (device && DeviceIsOffline()) {
        FillIdentification(*device);
    } else {
        m_identificationLength = 0;
        m_identification[0] = 0;
    }
    return m_foundBlock != nullptr;
}

void CDeviceConfig::ForgetDevice()
{
    m_device = nullptr;
    m_serialNumber = 0;
    m_deviceType = 0;
    m_programVersion = 0;
    m_configId = 0;
    m_currentBlock = m_programs.GetAt(0);
    CDescPages::SelectProgram(m_currentBlock);
    SetCurrentPage(0);
    m_pageRequest = 0;
    ++m_pageSerial;
}

int CDeviceConfig::DeviceState() const
{
    if (!m_device)
        return NoDevice;
    // Tested before the device type, so a file entry with type 0 is Offline and not NoDevice.
    if (m_device->fileEntry || m_device->portName == CfgDevice::OfflinePort)
        return Offline;
    if (m_device->deviceType == 0 || m_device->deviceType == NoDeviceType)
        return NoDevice;
    return m_device->serialNumber ? Online : Offline;
}

void CDeviceConfig::InstallDefaultProgram(bool reset)
{
    if (reset) {
        // The reader and both block pointers let go of the blocks before RemoveAll drops them.
        SetBlock(nullptr);
        m_foundBlock = nullptr;
        SetCurrentPage(0);
        m_pageRequest = 0;
        m_currentBlock = nullptr;
        m_programs.RemoveAll();
    }
    // The default goes only into an empty list, so it never displaces loaded programs.
    if (!m_programs.GetCount()) {
        CCfgBlock *block = m_programs.Add(0, DefaultProgramName, 0, 0);
        block->SetData(defaultProgram().data(), defaultProgram().size());
    }
    m_currentBlock = m_programs.GetAt(0);
}

bool CDeviceConfig::SelectProgramBlock(CCfgBlock *block)
{
    m_foundBlock = nullptr;
    if (block)
        m_currentBlock = block;
    // Without a block the current one stays shown (the default when no other
    // was chosen), but nothing counts as found.
    const bool ok = CDescPages::SelectProgram(m_currentBlock);
    // The id in the program's header replaces the device's, so the page header shows the
    // configuration actually in use.
    if (block && ok) {
        m_configId = header().configId;
        m_foundBlock = block;
    }
    return ok;
}

// False past the end of the list and also for a block without an accepted header; in the second
// case the block has already become the current one.
bool CDeviceConfig::SelectProgramAt(std::size_t index)
{
    CCfgBlock *block = m_programs.GetAt(index);
    if (!block)
        return false;
    m_currentBlock = block;
    return CDescPages::SelectProgram(block);
}

void CDeviceConfig::SizeImage()
{
    if (m_device && hasHeader() && AreaCount()) {
        std::size_t size = 0;
        for (unsigned i = 0; i < AreaCount(); ++i) {
            MemoryArea area;
            // The extra byte is the status byte: an area at offset 10 with 20 data bytes has its
            // status at 10 and data at 11 to 30, so the image needs 31 bytes.
            if (ReadMemoryArea(i, area))
                size = std::max<std::size_t>(size, std::size_t(area.offset) + area.length + 1);
        }
        m_device->PrepareImage(size);
    }
    ResetMachine(globalCount());
}

// Byte 0 is the mark that the data is present and the fields follow low byte first: serial number
// 0x12345678 is stored as 78 56 34 12 in bytes 1 to 4.
void CDeviceConfig::FillIdentification(const CfgDevice &device)
{
    m_identification.fill(0);
    uint8_t *data = m_identification.data() + 1;
    for (int i = 0; i < 4; ++i)
        data[i] = uint8_t(device.serialNumber >> (8 * i));
    data[4] = uint8_t(device.deviceType);
    data[5] = uint8_t(device.deviceType >> 8);
    data[6] = uint8_t(device.programVersion);
    data[7] = uint8_t(device.programVersion >> 8);
    m_identificationLength = IdentificationBytes;
    m_identification[0] = 1;
}

// --- areas --------------------------------------------------------------------

unsigned CDeviceConfig::AreaCount() const
{
    return hasHeader() ? header().areaCount : 0;
}

bool CDeviceConfig::AreaEntry(unsigned index, MemoryArea &area) const
{
    const unsigned count = AreaCount();
    if (!count)
        return false;
    // Index 255 names the last area: in a program with 4 areas it becomes 3.
    if (index == 255)
        index = count - 1;
    return index < count && ReadMemoryArea(index, area);
}

// Null unless the status byte and all data bytes lie inside the image, so callers may use
// area.length bytes behind the result without a further check.
uint8_t *CDeviceConfig::AreaStatus(const MemoryArea &area, std::vector<uint8_t> &image) const
{
    if (std::size_t(area.offset) + area.length + 1 > image.size())
        return nullptr;
    return image.data() + area.offset;
}

// Without an image the selected device's own is used; CheckAgainstReference passes scratch images.
// The pointer holds only as long as that vector is not resized.
uint8_t *CDeviceConfig::AreaPointer(unsigned index, std::vector<uint8_t> *image)
{
    MemoryArea area;
    if (!AreaEntry(index, area))
        return nullptr;
    if (!image) {
        if (!m_device)
            return nullptr;
        image = &m_device->image;
    }
    return AreaStatus(area, *image);
}

// Reads an area on first use and gives its status byte. Null means the area has no place in the
// image; a failed read still gives the pointer, with AreaLoaded clear, so callers that need real
// data must test the bit.
uint8_t *CDeviceConfig::LoadArea(unsigned index, std::vector<uint8_t> *image, uint8_t subCode)
{
    MemoryArea area;
    uint8_t *status = AreaPointer(index, image);
    if (!status || !AreaEntry(index, area))
        return status;
    if (!(*status & AreaLoaded)) {
        // Zeroed first, so a failed read leaves zeros and not old bytes; as the area stays
        // unloaded, the next call tries again.
        std::memset(status + 1, 0, area.length);
        if (ReadAreaRequest(area.id, status + 1, area.length, area.flags, subCode))
            *status = AreaLoaded;
    }
    return status;
}

bool CDeviceConfig::LoadAllAreas()
{
    bool ok = true;
    for (unsigned i = 0; i < AreaCount(); ++i)
        if (!LoadArea(i))
            ok = false;
    return ok;
}

bool CDeviceConfig::AllAreasLoaded()
{
    // A program without areas counts as not loaded.
    if (!AreaCount())
        return false;
    for (unsigned i = 0; i < AreaCount(); ++i) {
        const uint8_t *status = AreaPointer(i);
        if (!status || !(*status & AreaLoaded))
            return false;
    }
    return true;
}

bool CDeviceConfig::AnyAreaModified()
{
    for (unsigned i = 0; i < AreaCount(); ++i) {
        const uint8_t *status = AreaPointer(i);
        if (status && (*status & AreaModified))
            return true;
    }
    return false;
}

bool CDeviceConfig::WriteArea(unsigned index)
{
    MemoryArea area;
    uint8_t *status = AreaPointer(index);
    if (!status || !AreaEntry(index, area))
        return false;
    // Only an area both loaded and modified is sent. Anything else is reported as success, since
    // there is nothing to write, and an image part that was never read cannot overwrite the
    // device.
    if ((*status & (AreaLoaded | AreaModified)) != (AreaLoaded | AreaModified))
        return true;
    // On failure the modified mark stays, so the next apply sends the area again.
    if (!WriteAreaRequest(area.id, status + 1, std::min<std::size_t>(area.length, MaxWriteData),
                          area.flags))
        return false;
    *status &= uint8_t(~AreaModified);
    return true;
}

// Goes on after a failure, so one refused area does not hold back the others.
bool CDeviceConfig::WriteModifiedAreas()
{
    bool ok = true;
    for (unsigned i = 0; i < AreaCount(); ++i)
        if (!WriteArea(i))
            ok = false;
    return ok;
}

// Both marks are dropped before the request goes out, so unsent changes are given up and the next
// LoadArea reads the device again, even when the reset fails.
bool CDeviceConfig::ResetArea(unsigned index)
{
    MemoryArea area;
    uint8_t *status = AreaPointer(index);
    if (!status || !AreaEntry(index, area))
        return false;
    *status &= uint8_t(~(AreaLoaded | AreaModified));
    return ResetAreaRequest(area.id, area.flags);
}

bool CDeviceConfig::FactoryReset()
{
    bool all = true;
    for (unsigned i = 0; i < AreaCount(); ++i)
        if (!ResetArea(i))
            all = false;
    if (all)
        return true;
    // Devices that do not reset area by area reset everything through area 2.
    return ResetAreaRequest(FallbackResetArea, 0, SubReset);
}

// Marking the zeroed areas as loaded keeps LoadArea from asking a device for them; without the
// modified mark they are not sent either.
void CDeviceConfig::BlankImage()
{
    for (unsigned i = 0; i < AreaCount(); ++i) {
        MemoryArea area;
        uint8_t *status = AreaPointer(i);
        if (!status || !AreaEntry(i, area))
            continue;
        *status = AreaLoaded;
        std::memset(status + 1, 0, area.length);
    }
}

std::optional<CfgHeaderInfo> CDeviceConfig::FindProgramById(uint32_t configId,
                                                            const CCfgBlock *block) const
{
    if (!block)
        block = m_currentBlock;
    if (!block)
        return std::nullopt;
    // A reader of its own leaves the interpreter's position and block untouched.
    CCfgReader reader;
    reader.SetBlock(block);
    // The first program's header: at the block's start, or behind the
    // preamble of a version-2 program.
    const auto isHeader = [&reader](std::size_t at) {
        const uint8_t *kind = reader.PointerAt(at);
        return kind && *kind == KindHeader;
    };
    std::size_t at = 0;
    if (!isHeader(at)) {
        at = Version2LengthFieldOffset - HeaderLengthOffset;
        if (!isHeader(at))
            return std::nullopt;
    }
    for (;;) {
        CfgHeaderInfo header;
        reader.Seek(at);
        const bool accepted = reader.ReadHeader(header);
        // A header that was not found exactly at this position ends the search.
        if (header.kindPosition != at)
            return std::nullopt;
        // A header that is not accepted is passed over by its length like one with another id, so
        // programs behind it can still be found.
        if (accepted && header.configId == configId)
            return header;
        // The next program follows this one's length; it must start with a
        // header too.
        const auto next = reader.NextHeader(header.recordPointer());
        // The next position must be greater than this one; that is what guarantees that the loop
        // ends.
        if (!next || *next <= at || !isHeader(*next))
            return std::nullopt;
        at = *next;
    }
}

namespace {
// An entry of a program's area table, read from its own block.
bool ReadAreaOf(const CCfgBlock &block, const CfgHeaderInfo &header, unsigned index,
                MemoryArea &area)
{
    if (index >= header.areaCount)
        return false;
    CCfgReader reader;
    reader.SetBlock(&block);
    const std::size_t at = header.areaTable + TableEntryBytes * index;
    const uint8_t *p = reader.PointerAt(at);
    // The entry's last byte is checked as well, since its first byte alone may lie inside the
    // block.
    if (!p || !reader.PointerAt(at + TableEntryBytes - 1))
        return false;
    // Table numbers are stored high byte first, so the bytes 01 2C give 300.
    area = {p[0], p[1], uint16_t(p[2] << 8 | p[3]), uint16_t(p[4] << 8 | p[5])};
    return true;
}
} // namespace

// Copies area by area, matched by id and not by index, because the two programs may order and
// place their areas differently. An area that cannot be copied makes the result false but does not
// stop the rest.
bool CDeviceConfig::CopyConfigurationFrom(CfgDevice &source)
{
    if (!m_device || !hasHeader())
        return false;
    SavePosition saved(*this);
    // The source's image is laid out by its own program: among the current
    // block's programs, else in the block loaded for the source.
    const CCfgBlock *sourceBlock = m_currentBlock;
    auto sourceHeader = FindProgramById(source.configId, sourceBlock);
    if (!sourceHeader) {
        sourceBlock = m_programs.FindForDevice(source.descriptionId, source.configId);
        if (sourceBlock)
            sourceHeader = FindProgramById(source.configId, sourceBlock);
    }
    if (!sourceHeader)
        return false;
    bool ok = true;
    for (unsigned i = 0; i < AreaCount(); ++i) {
        MemoryArea area;
        uint8_t *to = AreaPointer(i);
        if (!to || !AreaEntry(i, area)) {
            ok = false;
            continue;
        }
        // The source's area of the same id.
        MemoryArea from{};
        bool found = false;
        // The loop ends as soon as an id matches, which leaves that entry in `from`; without a
        // match `from` holds an unrelated entry and is not used.
        for (unsigned j = 0; j < sourceHeader->areaCount && !found; ++j)
            found = ReadAreaOf(*sourceBlock, *sourceHeader, j, from) && from.id == area.id;
        const uint8_t *fromStatus = found ? AreaStatus(from, source.image) : nullptr;
        if (!fromStatus) {
            ok = false;
            continue;
        }
        // The source never read this area, so the target keeps its own data and it does not count
        // as a failure.
        if (!(*fromStatus & AreaLoaded))
            continue;
        // Clears what a shorter source would not cover: 8 bytes copied into a 12-byte area leave
        // the last 4 zero.
        if (from.length != area.length)
            std::memset(to + 1, 0, area.length);
        std::memcpy(to + 1, fromStatus + 1, std::min(from.length, area.length));
        *to = AreaLoaded | AreaModified;
        // When the device refuses the write, the copied data stays in the image marked as
        // modified, so a later apply can send it.
        if (!WriteArea(i))
            ok = false;
    }
    return ok;
}

// Compares the device's areas with two further readings, the reference and the alternate, and
// keeps the verdict until the image is marked dirty again.
bool CDeviceConfig::CheckAgainstReference()
{
    if (!m_device)
        return false;
    if (!m_device->imageDirty)
        return m_device->imageValid;
    // Both scratch images have the device image's size, so the area offsets fit them; their zeroed
    // status bytes make LoadArea read each area afresh.
    std::vector<uint8_t> alternate(m_device->image.size(), 0);
    std::vector<uint8_t> reference(m_device->image.size(), 0);
    bool allRead = true;
    unsigned differFromReference = 0, alternateDiffers = 0;
    for (unsigned i = 0; i < AreaCount(); ++i) {
        MemoryArea area;
        if (!AreaEntry(i, area))
            continue;
        const uint8_t *device = LoadArea(i);
        const bool plain = !(area.flags & (AreaBit2 | AreaBit3));
        const uint8_t *a = plain ? LoadArea(i, &alternate, SubReadAlternate) : nullptr;
        const uint8_t *b = LoadArea(i, &reference, SubReadReference);
        if (!device || !(*device & AreaLoaded) || !b || !(*b & AreaLoaded) ||
            (plain && (!a || !(*a & AreaLoaded)))) {
            // One unreadable area already makes the result false; the loop still loads the
            // remaining ones.
            allRead = false;
            continue;
        }
        const bool deviceDiffers = std::memcmp(device + 1, b + 1, area.length) != 0;
        if (deviceDiffers)
            ++differFromReference;
        // A plain area whose device data differs raises both counts, so one such area is enough
        // for a true result. If only an area with AreaBit2 or AreaBit3 differs, some plain area's
        // alternate must differ from the reference too.
        if (plain && (deviceDiffers || std::memcmp(a + 1, b + 1, area.length) != 0))
            ++alternateDiffers;
    }
    const bool result = allRead && differFromReference > 0 && alternateDiffers > 0;
    if (result)
        m_device->imageCopy = m_device->image;
    // Cleared after a failed reading too, so page builds do not repeat the whole comparison each
    // time.
    m_device->imageDirty = false;
    m_device->imageValid = result;
    return result;
}

// --- requests -----------------------------------------------------------------

int CDeviceConfig::DeviceRequest(const uint8_t *request, std::size_t length, uint8_t *reply,
                                 std::size_t &capacity, std::size_t echoLength)
{
    if (DeviceIsOffline()) {
        // Files and offline devices answer every request with its echo.
        std::memset(reply, 0, capacity);
        // The echo starts behind the command byte, so a request of n bytes can supply at most n -
        // 1; an empty request supplies none.
        const std::size_t echo = std::min({echoLength, capacity, length ? length - 1 : 0});
        if (echo)
            std::memcpy(reply, request + 1, echo);
        return 0;
    }
    TransactRequest transaction;
    transaction.request = request;
    transaction.requestLength = length;
    transaction.reply = reply;
    transaction.replyCapacity = capacity;
    if (!m_transact || !m_transact->LinkConnected() || !m_transact->Exchange(transaction)) {
        capacity = 0;
        return 1;
    }
    capacity = std::min(transaction.received, transaction.replyCapacity);
    if (transaction.status != 0)
        return int(transaction.status);
    if (capacity < echoLength)
        return 5;
    // With echoLength 1 the first reply byte must equal the second request byte, which for area
    // requests is the area id.
    for (std::size_t i = 0; i < echoLength; ++i)
        if (i + 1 >= length || reply[i] != request[i + 1])
            return 5;
    return 0;
}

// Talks to the link directly and not through DeviceRequest, whose offline echo would let a zeroed
// reply pass as area data. The destination is written only after the reply has been accepted.
bool CDeviceConfig::ReadAreaRequest(uint8_t areaId, uint8_t *destination, std::size_t length,
                                    uint8_t flags, uint8_t subCode)
{
    if (!subCode)
        subCode = (flags & AreaBit3) ? SubReadAlternate : SubRead;
    const uint8_t request[3] = {AreaCommand, areaId, subCode};
    std::array<uint8_t, AreaReplyCapacity> reply{};
    TransactRequest transaction;
    transaction.request = request;
    transaction.requestLength = sizeof request;
    transaction.reply = reply.data();
    transaction.replyCapacity = reply.size();
    if (!m_transact || !m_transact->LinkConnected() || !m_transact->Exchange(transaction))
        return false;
    const std::size_t received = std::min(transaction.received, reply.size());
    // The reply is the area id followed by the data, so 32 data bytes need 33 received. An area of
    // AreaReplyCapacity bytes or more can therefore never be loaded.
    if (transaction.status != 0 || received < length + 1 || reply[0] != areaId)
        return false;
    std::memcpy(destination, reply.data() + 1, length);
    return true;
}

bool CDeviceConfig::WriteAreaRequest(uint8_t areaId, const uint8_t *data, std::size_t length,
                                     uint8_t flags)
{
    // Counts as written without any traffic, which lets WriteArea clear the modified mark.
    if (flags & AreaNoTransfer)
        return true;
    // AreaBit2 wins when both bits are set.
    const uint8_t sub = (flags & AreaBit2)   ? SubWriteBit2
                        : (flags & AreaBit3) ? SubWriteBit3
                                             : SubWrite;
    length = std::min(length, MaxWriteData);
    std::vector<uint8_t> request = {AreaCommand, areaId, sub};
    request.insert(request.end(), data, data + length);
    std::array<uint8_t, AreaReplyCapacity> reply{};
    std::size_t capacity = reply.size();
    return DeviceRequest(request.data(), request.size(), reply.data(), capacity, 1) == 0;
}

bool CDeviceConfig::ResetAreaRequest(uint8_t areaId, uint8_t flags, uint8_t subCode)
{
    if (flags & AreaNoTransfer)
        return true;
    // Zero means that the flags choose the code; FactoryReset passes its code explicitly for the
    // fallback area.
    if (!subCode)
        subCode = (flags & AreaBit2) ? SubResetBit2 : (flags & AreaBit3) ? SubResetBit3 : SubReset;
    const uint8_t request[3] = {AreaCommand, areaId, subCode};
    std::array<uint8_t, AreaReplyCapacity> reply{};
    std::size_t capacity = reply.size();
    return DeviceRequest(request, sizeof request, reply.data(), capacity, 1) == 0;
}

void CDeviceConfig::FetchIdentification()
{
    const uint8_t request[1] = {IdentifyCommand};
    std::size_t capacity = IdentificationBytes;
    m_identification.fill(0);
    DeviceRequest(request, 1, m_identification.data() + 1, capacity, 0);
    // Set even when the request failed, so a silent device is not asked again for every bound
    // value; without a link the length becomes 0 and no data is offered.
    m_identification[0] = 1;
    m_identificationLength = uint8_t(std::min<std::size_t>(capacity, IdentificationBytes));
}

CfgDataSource::Span CDeviceConfig::LoadArea(unsigned index, const MemoryArea &)
{
    MemoryArea area;
    uint8_t *status = LoadArea(index);
    if (!status || !AreaEntry(index, area))
        return {};
    // The span starts at the status byte while its length counts only the data behind it;
    // Identification() follows the same layout with its mark byte.
    return {status, area.length};
}

CfgDataSource::Span CDeviceConfig::Identification()
{
    if (!m_device)
        return {};
    if (!m_identification[0])
        FetchIdentification();
    return {m_identification.data(), m_identificationLength};
}

// --- pages and posts ----------------------------------------------------------

bool CDeviceConfig::BuildPage(const std::string &pageName, bool communicationError)
{
    if (!m_html)
        return false;
    // Opened first, so that all walks of this build share one budget and lastError() at the end
    // belongs to this page.
    BudgetScope scope(*this);
    // Set before any program code runs, as the program may change it and the buttons below depend
    // on the outcome.
    resetOffer = 1;
    // The current program is the device's (selected with the device); its
    // title is the page's.
    const std::string title = header().title;
    CHtmlWriter &html = *m_html;
    if (!html.OpenPage(pageName))
        return false;
    if (communicationError) {
        html.WriteErrorBanner(CommunicationErrorText);
        html.WriteSpacer();
    } else {
        if (DeviceState() == Online) {
            CheckAgainstReference();
            LoadAllAreas();
        }
        if (AnyAreaModified()) {
            html.WriteWarningBanner(ModifiedWarningText);
            html.WriteSpacer();
        }
    }
    bool failed = false;
    if (m_deviceType != 0) {
        // A temporary device, used only to format the version text from the stored numbers.
        CfgDevice text;
        text.programVersion = m_programVersion;
        text.deviceType = m_deviceType;
        text.configId = m_configId;
        html.WriteDeviceHeader(title, m_serialNumber, text.VersionCfgText());
    } else {
        html.WriteRaw("<b>no device selected</b>\r\n");
        failed = true;
    }
    html.WriteSpacer();
    // Each build gets a new serial, so only a post from the page built last can match in
    // ParsePostLine.
    ++m_pageSerial;
    html.WriteHidden("s1", std::to_string(m_pageSerial));
    // A new service level can change which pages the program offers. If the current one is gone,
    // FindPage(1) matches no page and so falls back to the next one at or past it, or to the
    // first.
    if (m_keyChanged) {
        auto page = OpenCurrentPage();
        if (!page || currentPage() != page->position()) {
            m_pageRequest = 1;
            SetCurrentPage(FindPage(1));
        }
        m_keyChanged = false;
    }
    if (!failed) {
        html.ClearTabs();
        ForEachPage([&html](CDescPages &pages, unsigned &position, CCfgRecord &record) {
            const auto &page = static_cast<CCfgPage &>(record);
            std::string name = "p";
            // The tab name carries the page's position, and ParsePostLine takes it back as the
            // page request from a line such as "p200=".
            name += std::to_string(position);
            html.AddTab(name, page.title(), position == pages.currentPage());
            return true;
        });
        html.WriteTabs();
    }
    // While posted texts are kept, preparing is skipped, because it would replace the states that
    // belong to the refused post.
    if (!m_keepPostedTexts) {
        if (failed) {
            html.ClosePage();
            return false;
        }
        if (!PreparePage())
            failed = true;
    }
    if (!failed) {
        html.BeginTabPanel();
        EmitPage(m_keepPostedTexts);
        const std::string none;
        // A null pointer is passed only for an online device whose program left resetOffer at 1;
        // otherwise the writer gets an empty text.
        html.WriteApplyButtons(resetOffer == 1 && DeviceState() == Online ? nullptr : &none);
    }
    // A description program that stopped leaves the page short: the page
    // says why.
    if (!lastError().empty())
        html.WriteErrorBanner(lastError());
    html.ClosePage();
    return !failed;
}

// Second half of a post: it relies on FinishPost having set m_applyAllowed and m_keepPostedTexts.
// The values are already in the image by then; this sends them when the post asked for it and
// builds the next page.
bool CDeviceConfig::ApplyAndBuildPage(const std::string &pageName)
{
    BudgetScope scope(*this);
    bool communicationError = false;
    if (!(m_postFlags & PostSerialMatches)) {
        SizeImage();
    } else if (m_applyAllowed) {
        // Writing comes before a factory reset when a post asks for both.
        if ((m_postFlags & PostApply) && !WriteModifiedAreas())
            communicationError = true;
        if ((m_postFlags & PostFactoryReset) && !FactoryReset())
            communicationError = true;
    }
    // A request of 0 stays on the current page. FindPage also corrects a position that is no
    // longer a page.
    SetCurrentPage(FindPage(m_pageRequest));
    const bool ok = BuildPage(pageName, communicationError);
    ResetPostState();
    std::string ignored;
    // Run on the cleared flags, FinishPost takes the path of a post without a serial, which drops
    // m_keepPostedTexts and m_applyAllowed and turns the writer's skipErrors off, so nothing of
    // this post reaches the next one.
    FinishPost(ignored);
    return ok;
}

// The page serial is kept, so the page now on screen can still be posted.
void CDeviceConfig::ResetPostState()
{
    m_postFlags = 0;
    CDescPages::ResetPostState();
    m_pageRequest = 0;
    m_userAction = 0;
    m_userActionText.clear();
}

void CDeviceConfig::ParsePostBody(const std::string &body)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // CR and LF each end a line, so CRLF yields an additional empty line that the test below
        // drops. A line is parsed only once its line end has been seen.
        if (body[i] != '\r' && body[i] != '\n')
            continue;
        const char *line = body.data() + start;
        const std::size_t length = i - start;
        // Compared as an unsigned byte; otherwise characters above 0x7F could be negative and a
        // line made only of them would look blank.
        if (std::any_of(line, line + length, [](char c) { return uint8_t(c) >= 0x20; }))
            ParsePostLine(line, length);
        start = i + 1;
    }
}

// A line is a letter, a number, '=' and a value: "v3=12" gives the third element the text 12.
// Three characters are the least, so "v3=" with an empty value is accepted. Any line of another
// form marks the whole post as foreign, and FinishPost then validates nothing.
void CDeviceConfig::ParsePostLine(const char *line, std::size_t length)
{
    const char *p = line;
    const char *end = line + length;
    while (p < end && isTrimmed(*p))
        ++p;
    while (end > p && isTrimmed(end[-1]))
        --end;
    const char letter = p < end ? *p : 0;
    uint32_t number = 0;
    const char *q = p + 1;
    if (end - p < 3 || !((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) ||
        !parsePostNumber(q, end, number) || q >= end || *q != '=') {
        m_postFlags |= PostForeign;
        return;
    }
    const std::string value(q + 1, end);
    switch (letter) {
    case 'b':
        if (number == 1)
            m_postFlags |= PostApply;
        else if (number == 2)
            m_postFlags |= PostFactoryReset;
        // A button keeps the user on the page, unless a later 'p' line in the same post names
        // another.
        m_pageRequest = 0;
        break;
    case 'f':
        if (value == "ignerr") {
            m_postFlags |= PostSkipErrors;
            if (m_html)
                m_html->skipErrors = true;
        } else if (value == "info") {
            m_postFlags |= PostReadOnly;
            if (m_html)
                m_html->skipErrors = true;
        }
        break;
    case 'p':
        m_pageRequest = number;
        break;
    case 's': {
        uint32_t serial = 0;
        const char *v = value.data();
        // Only "s1" is accepted, and the number must fill the whole value: "12x" marks the post as
        // foreign.
        if (number == 1 && parsePostNumber(v, value.data() + value.size(), serial) &&
            v == value.data() + value.size()) {
            // An older serial merely leaves the flag unset here; FinishPost then treats the post
            // as foreign.
            if (serial == m_pageSerial)
                m_postFlags |= PostSerialMatches;
        } else {
            m_postFlags |= PostForeign;
        }
        break;
    }
    case 'u':
        m_userAction = number;
        m_userActionText = value;
        m_pageRequest = 0;
        break;
    case 'v':
        // Element numbers start at 1, so 1 to 255 map to states 0 to 254; 0 would reach in front
        // of the array.
        if (number >= 1 && number <= StateCount && value.size() < MaxPostedText) {
            ElementState &state = states()[number - 1];
            state.SetText(value.c_str());
            state.invalid = 0;
        } else {
            m_postFlags |= PostForeign;
        }
        break;
    default:
        m_postFlags |= PostForeign;
    }
}

// Judges the parsed post, takes its values over when allowed and returns the user action's number,
// or 0 when there was none. It must run after all lines are parsed, since flags from any line can
// change the verdict.
unsigned CDeviceConfig::FinishPost(std::string &actionText)
{
    // A user action ends the post here: nothing is validated or applied, and actionText is set
    // only in this case.
    if (m_userAction) {
        actionText = m_userActionText;
        return m_userAction;
    }
    if (m_postFlags & PostSerialMatches) {
        if (!(m_postFlags & (PostForeign | PostReadOnly))) {
            ValidatePage();
            const unsigned n = std::min(elementCount(), StateCount);
            // Catches elements that failed validation as well as those the post never named, which
            // are still marked from ResetPostState.
            for (unsigned i = 0; i < n; ++i)
                if (states()[i].invalid)
                    m_postFlags |= PostInvalid;
        }
    } else {
        m_postFlags |= PostForeign;
    }
    m_keepPostedTexts = (m_postFlags & PostSerialMatches) && !(m_postFlags & PostForeign);
    // One invalid element blocks the apply, but the texts are kept so the page can show them again
    // for correction.
    m_applyAllowed = m_keepPostedTexts && !(m_postFlags & PostInvalid);
    if (!(m_postFlags & PostSkipErrors) && m_html)
        m_html->skipErrors = false;
    // "skip error checking" applies the values up to the first invalid one,
    // but only for a post of the page last built: a post of an older page
    // changes nothing.
    const bool skipErrors = (m_postFlags & PostSkipErrors) && (m_postFlags & PostSerialMatches);
    if (m_applyAllowed || skipErrors) {
        if (!(m_postFlags & PostReadOnly))
            ApplyValues();
        // Once applied, the page is prepared afresh and shows the stored values, not the typed
        // texts.
        m_keepPostedTexts = false;
    } else {
        // A refused post stays on its page, whatever tab it asked for.
        m_pageRequest = 0;
    }
    if (m_pageRequest && m_pageRequest != currentPage())
        m_keepPostedTexts = false;
    return 0;
}

// Moves changed values into the image or through their setter routines. Area values reach the
// device only later, when WriteModifiedAreas sends them.
void CDeviceConfig::ApplyValues()
{
    BudgetScope scope(*this);
    const unsigned n = std::min(elementCount(), StateCount);
    for (unsigned i = 0; i < n; ++i) {
        ElementState &state = states()[i];
        // Stops at the first invalid element, which matters only when errors are skipped: with the
        // third of five invalid, the first two are applied.
        if (state.invalid)
            break;
        // An unchanged value is left alone, so its area is not marked as modified and no setter
        // runs for it.
        if (state.value == state.shownValue)
            continue;
        switch (state.kind) {
        case BindArea:
            WriteValue(state, state.bindingIndex);
            break;
        case BindRoutine: {
            CValueStack &stack = values();
            // The same two-slot call as in PrepareElement, here with the new value in the first
            // slot. Push gives 0 when there is no room; the break then leaves only the switch, and
            // the next element is still tried.
            const uint32_t pushed = stack.Push(2);
            if (!pushed)
                break;
            *stack.Slot(pushed) = state.value;
            *stack.Slot(pushed + 1) = 0;
            getFlag = 0;
            RunRoutine(state.bitOffset);
            break;
        }
        default:
            break;
        }
    }
}

std::string CDeviceConfig::ElementText(unsigned n) const
{
    if (n >= StateCount)
        return {};
    // states() has no const form; the cast is used for reading only.
    return const_cast<CDeviceConfig *>(this)->states()[n].text;
}

unsigned CDeviceConfig::WriteProgramList()
{
    // The walk selects every program in turn; the current one comes back as
    // it was (header, globals, page), without a machine reset.
    SavePosition saved(*this);
    CCfgBlock *current = m_currentBlock;
    // Has to be saved before the loop, as selecting a program replaces the header and resets the
    // machine.
    const MachineState machine = SaveMachine();
    const std::size_t page = currentPage();
    unsigned count = 0;
    if (m_html)
        m_html->WriteRaw("<pre>\n");
    for (std::size_t i = 0; SelectProgramAt(i); ++i, ++count) {
        if (m_html) {
            char line[32];
            // The text is 15 characters long (4, 8 hex digits, 3), so the buffer has room to
            // spare.
            std::snprintf(line, sizeof line, "CFG %08X : ", unsigned(header().configId));
            m_html->WriteRaw(line + CHtmlWriter::Escape(header().title) + "\n");
        }
    }
    if (m_html)
        m_html->WriteRaw("</pre>\n");
    m_currentBlock = current;
    RestoreMachine(machine);
    SetCurrentPage(page);
    return count;
}

void CDeviceConfig::SetServiceKey(const std::string &selector, const std::string &password)
{
    CDescInterpreter::SetServiceKey(selector, password);
    // Makes the next BuildPage check that the current page still exists under the new service
    // level.
    m_keyChanged = true;
}
