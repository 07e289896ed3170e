#pragma once

#include <QString>

// Where the programs keep per-user files: $XDG_CONFIG_HOME/<program>
// (~/.config/<program> when unset). This folder stands in for the "Windows
// folder" that bare INI file names resolve in, and holds the registry
// stand-in and the COM port map.
namespace userpaths {

// The per-user config folder of a program, created on demand. An empty
// program name gives the folder of the running program's name.
QString configDir(const QString &program = QString());

// The folder of the running executable (the "program folder").
QString programDir();

// The running executable's base name without extension ("tavro").
QString programName();

// Resolves a settings file name: an absolute path stays as it is, a name
// without any folder part resolves in configDir(), anything else is taken
// relative to the program folder. "\" counts as a folder separator.
QString resolveSettingsFile(const QString &name, const QString &program = QString());

} // namespace userpaths
