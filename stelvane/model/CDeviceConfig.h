#pragma once

// The configuration model of the current device: the loaded description
// programs, the interpreter and the page's element states, the device's
// identification data and its configuration image. It reads, writes and
// resets the device's memory areas through the worker's bus transaction
// (Transact), builds the device's configuration page through the HTML writer
// and takes back the operator's form posts.
//
// Every entry point runs under lock() (re-entrant, with the pending-user
// counter); the model starts no thread, and device requests block the caller
// for up to 3 s each.

#include "CCfgBlockList.h"
#include "CDescPages.h"
#include "CModelLock.h"
#include "CfgDataSource.h"
#include "CfgDevice.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CChunkFile;
class CHtmlWriter;
class Transact;
struct ChunkEntry;

class CDeviceConfig : public CDescPages, public CfgDataSource
{
public:
    enum DeviceStateCode { NoDevice = 0, Offline = 2, Online = 3 };

    enum PostFlags : uint32_t {
        PostSerialMatches = 0x1,
        PostInvalid = 0x2,
        PostSkipErrors = 0x4,
        PostApply = 0x8,
        PostReadOnly = 0x10,
        PostFactoryReset = 0x20,
        PostForeign = 0x8000,
    };

    // Request codes and sub-codes of the memory areas (bus command 9).
    static constexpr uint8_t AreaCommand = 9;
    static constexpr uint8_t IdentifyCommand = 2;
    static constexpr uint8_t SubRead = 0x40;
    static constexpr uint8_t SubReadAlternate = 0x41;
    static constexpr uint8_t SubReadReference = 0x4E;
    static constexpr uint8_t SubWrite = 0x38, SubWriteBit2 = 0x18, SubWriteBit3 = 0x28;
    static constexpr uint8_t SubReset = 0x3E, SubResetBit2 = 0x1E, SubResetBit3 = 0x2E;
    // Area transfer flags.
    static constexpr uint8_t AreaNoTransfer = 0x02;
    static constexpr uint8_t AreaBit2 = 0x04;
    static constexpr uint8_t AreaBit3 = 0x08;
    static constexpr std::size_t MaxWriteData = 253;
    static constexpr std::size_t AreaReplyCapacity = 256;
    static constexpr std::size_t IdentificationBytes = 128;
    // The area a factory reset falls back to.
    static constexpr uint8_t FallbackResetArea = 2;
    static constexpr unsigned MaxPostedText = 80;

    // Notifications the model posts (the worker's codes).
    static constexpr int NotifyConfigLoaded = 0x9007;

    // Result bits of a file load.
    static constexpr int LoadedProgram = 0x100;
    static constexpr int LoadedImage = 0x200;
    static constexpr int LoadedOther = 0x800;

    static constexpr const char *CommunicationErrorText =
        "communication error: modification could NOT be sent to device!";
    static constexpr const char *ModifiedWarningText =
        "Modified configuration has not been written yet! Use 'Apply Changes' button to "
        "activate your changes, please.";

    CDeviceConfig();
    ~CDeviceConfig() override;

    CModelLock &lock() { return m_lock; }
    void SetTransact(Transact *transact) { m_transact = transact; }
    void SetHtmlWriter(CHtmlWriter *writer);
    CHtmlWriter *htmlWriter() const { return m_html; }
    // Posts a notification (code, device) to the user interface.
    void SetNotifier(std::function<void(int, CfgDevice *)> notifier)
    {
        m_notify = std::move(notifier);
    }
    // The device list's file entry for a file: its identity set from the file.
    using FileDeviceProvider = std::function<CfgDevice *(
        const std::string &path, uint32_t configId, uint32_t serial, uint16_t type,
        uint16_t version, const std::string &descriptionId)>;
    void SetFileDeviceProvider(FileDeviceProvider provider) { m_fileDevices = std::move(provider); }
    // The program's name and version, and its product name, for saved files
    // and load errors.
    void SetProgramTexts(std::string versionText, std::string productName)
    {
        m_programVersionText = std::move(versionText);
        m_productName = std::move(productName);
    }
    // Shows a load error to the operator (a message box in the program).
    void SetErrorReporter(std::function<void(const std::string &)> reporter)
    {
        m_reportError = std::move(reporter);
    }

    // --- device and program
    bool SelectDevice(CfgDevice *device);
    void ForgetDevice();
    CfgDevice *device() const { return m_device; }
    int DeviceState() const;
    bool DeviceIsOffline() const { return DeviceState() == Offline; }
    void InstallDefaultProgram(bool reset);
    bool SelectProgramBlock(CCfgBlock *block);
    bool SelectProgramAt(std::size_t index);
    // The header of the program for a configuration id among the programs
    // of a block (the current one when none is given); none when no
    // accepted header has that id.
    std::optional<CfgHeaderInfo> FindProgramById(uint32_t configId,
                                                 const CCfgBlock *block = nullptr) const;
    CCfgBlockList &programs() { return m_programs; }
    CCfgBlock *foundBlock() const { return m_foundBlock; }
    CCfgBlock *currentBlock() const { return m_currentBlock; }
    uint32_t configId() const { return m_configId; }
    void SizeImage();
    void FillIdentification(const CfgDevice &device);
    const uint8_t *identification() const { return m_identification.data() + 1; }
    unsigned identificationLength() const { return m_identificationLength; }

    // --- areas
    unsigned AreaCount() const;
    bool AreaEntry(unsigned index, descprogram::MemoryArea &area) const;
    // The status byte of an area in the image (the device's when none given).
    uint8_t *AreaPointer(unsigned index, std::vector<uint8_t> *image = nullptr);
    uint8_t *LoadArea(unsigned index, std::vector<uint8_t> *image = nullptr, uint8_t subCode = 0);
    bool LoadAllAreas();
    bool AllAreasLoaded();
    bool AnyAreaModified();
    bool WriteArea(unsigned index);
    bool WriteModifiedAreas();
    bool ResetArea(unsigned index);
    bool FactoryReset();
    void BlankImage();
    // Copies the loaded areas of another device's image, laid out by that
    // device's own program, into the current device's areas of the same id
    // and writes them; when an area's lengths differ the shorter length is
    // copied and the rest cleared. False when an area is missing in either
    // program or image, or a write failed.
    bool CopyConfigurationFrom(CfgDevice &source);
    bool CheckAgainstReference();

    // --- requests
    int DeviceRequest(const uint8_t *request, std::size_t length, uint8_t *reply,
                      std::size_t &capacityInReceivedOut, std::size_t echoLength);
    bool ReadAreaRequest(uint8_t areaId, uint8_t *destination, std::size_t length, uint8_t flags,
                         uint8_t subCode);
    bool WriteAreaRequest(uint8_t areaId, const uint8_t *data, std::size_t length, uint8_t flags);
    bool ResetAreaRequest(uint8_t areaId, uint8_t flags, uint8_t subCode = 0);
    void FetchIdentification();

    // --- pages and posts
    bool BuildPage(const std::string &pageName, bool communicationError);
    bool ApplyAndBuildPage(const std::string &pageName);
    void ResetPostState();
    void ParsePostLine(const char *line, std::size_t length);
    // Splits a posted body at every CR and LF and feeds the lines that hold a
    // printable byte; bytes after the last line end are dropped.
    void ParsePostBody(const std::string &body);
    unsigned FinishPost(std::string &actionText);
    void ApplyValues();
    std::string ElementText(unsigned n) const;
    unsigned WriteProgramList();
    uint32_t postFlags() const { return m_postFlags; }
    uint32_t pageSerial() const { return m_pageSerial; }
    uint32_t pageRequest() const { return m_pageRequest; }
    bool keepPostedTexts() const { return m_keepPostedTexts; }
    bool applyAllowed() const { return m_applyAllowed; }
    void SetServiceKey(const std::string &selector, const std::string &password);

    // --- files
    int LoadFile(const std::string &path, unsigned flags, const std::string &name);
    int LoadFileBytes(const QByteArray &bytes, unsigned flags, const std::string &name);
    bool SaveConfigFile(const std::string &path);
    bool SaveConfigBytes(QByteArray &bytes);
    std::vector<std::string> FindDescriptionFile(uint32_t configId,
                                                 const std::vector<std::string> &folders) const;
    bool LoadDescriptionFor(uint32_t configId, unsigned flags, const std::string &name,
                            const std::vector<std::string> &folders);
    bool NewConfigForFile(const std::string &path);
    // Description folders searched by LoadDescriptionFor (in order).
    void SetDescriptionFolders(std::vector<std::string> folders)
    {
        m_descriptionFolders = std::move(folders);
    }
    const std::string &lastLoadError() const { return m_lastLoadError; }
    // What the program wired (a model without them works, but saves and
    // loads files without the program's texts, entries and boxes).
    bool hasNotifier() const { return bool(m_notify); }
    bool hasFileDeviceProvider() const { return bool(m_fileDevices); }
    const FileDeviceProvider &fileDeviceProvider() const { return m_fileDevices; }
    bool hasErrorReporter() const { return bool(m_reportError); }
    const std::string &programVersionText() const { return m_programVersionText; }
    const std::vector<std::string> &descriptionFolders() const { return m_descriptionFolders; }

    // CfgDataSource
    Span LoadArea(unsigned index, const descprogram::MemoryArea &area) override;
    Span Identification() override;

private:
    int LoadChunks(CChunkFile &file, unsigned flags, const std::string &name,
                   const std::string &path);
    int ReadChunk(CChunkFile &file, ChunkEntry *entry, unsigned flags, const std::string &name,
                  const std::string &path);
    int LoadConfigFile(CChunkFile &file, const std::string &path, bool oldFormat);
    // The file's entry from the provider, which records the identity (and a
    // description id the file names) in the device list; the entry's view
    // carries it too.
    bool SelectFileDevice(const std::string &path, uint32_t configId, uint32_t serial,
                          uint16_t type, uint16_t version,
                          const std::string &descriptionId = std::string());
    bool WriteConfigChunks(CChunkFile &file);
    bool WriteProgramChunk(CChunkFile &file);
    bool WriteMemoryChunk(CChunkFile &file);
    void ReportLoadError(const std::string &text);
    void Notify(int code);
    uint8_t *AreaStatus(const descprogram::MemoryArea &area, std::vector<uint8_t> &image) const;

    CModelLock m_lock;
    Transact *m_transact = nullptr;
    CHtmlWriter *m_html = nullptr;
    std::function<void(int, CfgDevice *)> m_notify;
    FileDeviceProvider m_fileDevices;
    std::function<void(const std::string &)> m_reportError;
    std::string m_programVersionText = "Stelvane";
    std::string m_productName = "Stelvane";
    std::vector<std::string> m_descriptionFolders;

    CfgDevice *m_device = nullptr;
    uint32_t m_serialNumber = 0;
    uint16_t m_deviceType = 0;
    uint16_t m_programVersion = 0;
    uint32_t m_configId = 0;
    bool m_keyChanged = false;

    uint8_t m_identificationLength = 0;
    std::array<uint8_t, IdentificationBytes + 1> m_identification{}; // status, data

    CCfgBlockList m_programs;
    CCfgBlock *m_currentBlock = nullptr;
    CCfgBlock *m_foundBlock = nullptr;

    uint32_t m_pageSerial = 0;
    uint32_t m_postFlags = 0;
    bool m_keepPostedTexts = false;
    bool m_applyAllowed = false;
    unsigned m_userAction = 0;
    std::string m_userActionText;
    uint32_t m_pageRequest = 0;
    std::string m_lastLoadError;
};
