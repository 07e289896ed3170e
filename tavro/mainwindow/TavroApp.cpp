#include "TavroApp.h"

#include "ProgramTitle.h"

TavroApp::TavroApp(const CommandLine &commandLine_, const QString &fileVersionText_,
                   MsgBox::Presenter presenter_)
    : commandLine(commandLine_)
    , fileVersionText(fileVersionText_)
    , presenter(std::move(presenter_))
    , debugOutput(programTitle())
    , windows(&registry, programTitle())
    , linkStarter(presenter)
    , webLinks(&linkStarter)
{}
