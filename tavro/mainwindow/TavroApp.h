#pragma once

#include "CIniFile.h"
#include "CSender.h"
#include "CancelState.h"
#include "CommandLine.h"
#include "KeyState.h"
#include "LinkStarter.h"
#include "MainSettings.h"
#include "MsgBox.h"
#include "ReaderState.h"
#include "RegistryStore.h"
#include "Windows.h"
#include "modDebugOutput.h"
#include "modTarnellWeb.h"

#include <QString>

// Flags that start-up sets from the command line and the start-options
// dialog and that the menus read.
struct StartFlags
{
    bool bSkipSplashScreen = false;   // "-nologo"
    bool bEnableDowserWindow = false; // "-dowser"
    bool fftAllowed = false;          // "-fft" or the start option
    bool tagCaptureMenuAllowed = false;
    bool useComportNames = true; // [Options] "ComportNames"
    // The start-options dialog's choices; false when it was never shown.
    bool startOptionsTcpServer = false;
    bool startOptionsFFTallowed = false;
    // "-mirsekvoto": the UHF settings window starts at access level 7.
    bool accessLevelSwitch = false;
};

// The program-wide objects of Tavro, owned by the application and handed to
// whoever needs them; tests build fresh ones. Member names are the names the
// rest of the program knows these values by.
class TavroApp
{
public:
    // `fileVersionText` is the program's "a.b.c.d"; boxes go through
    // `presenter`.
    explicit TavroApp(const CommandLine &commandLine, const QString &fileVersionText,
                      MsgBox::Presenter presenter = MsgBox::defaultPresenter());

    CommandLine commandLine;
    QString fileVersionText;
    MsgBox::Presenter presenter;

    ReaderState readerState; // busMode, appClosing, the reply record, the identity
    CancelState cancel;      // cancelRequested
    CIniFile iniFile;        // the program's settings file
    modDebugOutput debugOutput;
    CSender broadcaster;
    KeyState keyState;
    RegistryStore registry;
    Windows windows;
    LinkStarter linkStarter;
    modTarnellWeb webLinks;

    StartFlags startFlags;
    MainSettings settings;

    // The splash is open; start-up waits while it is.
    bool aboutBoxLoaded = false;
    // Set near the end of the load sequence; resizes act only afterwards.
    bool loadComplete = false;
    // Stelvane's program file, found at start.
    QString stelvanePath;
    bool stelvaneAvailable = false;
};
