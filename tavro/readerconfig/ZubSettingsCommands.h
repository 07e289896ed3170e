#pragma once

#include "MsgBox.h"
#include "ZubSettingsModel.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class QWidget;
class CParameterFile;
class CommandSender;
class ReaderCommands;
class WaitClock;
class modZub;
struct ReaderState;

// The reader test window as the test start hands over to it: captioned as
// running, animated and shown in front of the main window. Its load marks
// the reader test active; its unload clears the mark.
class ZubReaderTest
{
public:
    virtual ~ZubReaderTest() = default;
    virtual void start() = 0;
};

// The commands of the UHF reader configuration window without its widgets:
// GET, SET, the factory reset, the test start of test firmware and the
// parameter files. Each works on the program's register image and the
// window's controls model.
class ZubSettingsCommands
{
public:
    static constexpr qint64 TestAckTimeoutMs = 1000;
    static constexpr char SaveTitle[] = "Tavro : save configuration";
    static constexpr char LoadTitle[] = "Tavro : load configuration";
    static constexpr char ConfirmLoadTitle[] = "Tavro : confirm load configuration";
    static constexpr char LoadedTitle[] = "Tavro : loading configuration successful";

    struct Services
    {
        MsgBox::Presenter presenter = MsgBox::defaultPresenter();
        // The description prompt: the text, none on Cancel.
        std::function<std::optional<QString>(const QString &prompt, const QString &title)>
            inputText;
        // The reader test window; none: the test start sends no command 12.
        ZubReaderTest *readerTest = nullptr;
        std::function<void(bool)> busyCursor;
        // After the controls model was shown anew: the window mirrors it.
        std::function<void()> refresh;
        ZubSettingsModel::PowerSetting powerSetting;
        const WaitClock *clock = nullptr;
        const bool *cancel = nullptr;
        // The window the parameter-file dialogs belong to.
        QWidget *owner = nullptr;
    };

    ZubSettingsCommands(modZub &uhf, ZubSettingsModel &model, ReaderCommands &commands,
                        CommandSender &sender, CParameterFile &file, Services services);
    Services &services() { return m_services; }

    // Shows the image in the controls (the reply hand-off and the file load).
    void showRegister();
    // GET: the configuration request; the reply shows the window again.
    void get();
    // SET: gather, then send the image; the modified mark stays.
    bool set();
    // "Reset to factory settings ?"; on Yes the reset command.
    bool reset();
    // SET, then up to a second for its acknowledgement: the reader test
    // window and bus command 12; without it "error setting configuration"
    // and the reader test no longer counts as active.
    bool testStart();
    // The description prompt, the gather and the parameter file.
    bool save();
    // Open, the header checks, the confirmation and the load: the number
    // of values loaded, -1 when refused or cancelled.
    int load();

    // The device types whose files the load accepts.
    static bool acceptedDeviceType(qint32 deviceType);

private:
    ReaderState &state();
    int box(const QString &text, const QString &title, int style);

    modZub &m_uhf;
    ZubSettingsModel &m_model;
    ReaderCommands &m_commands;
    CommandSender &m_sender;
    CParameterFile &m_file;
    Services m_services;
};
