#pragma once

#include "CParameterFile.h"

#include <memory>

class CommonDialogBackend;

// The parameter file's open and save dialogs as the program's common dialogs
// show them (tests hand in a scripted backend).
CParameterFile::FileDialog parameterFileDialog(std::shared_ptr<CommonDialogBackend> backend = {});
