#pragma once

#include "AudioOutput.h"

#include <QString>
#include <QStringList>

#include <memory>

// The audio output from its module (libtavro_audio.so), loaded when a sound
// first asks for it, so that a start loads none of the sound libraries.
// Looked for in the program folder only (the build and an installed program
// keep it there; no other folder, so nobody can put code into the program
// through one). When no candidate loads, one warning says why and every
// sound stays silent, as without an audio device; it is not tried again.
class AudioModule
{
public:
    static constexpr const char *FileName = "libtavro_audio.so";

    AudioModule();
    // Candidates in the order they are tried (for tests).
    explicit AudioModule(QStringList candidates);
    ~AudioModule();
    AudioModule(const AudioModule &) = delete;
    AudioModule &operator=(const AudioModule &) = delete;

    static QStringList defaultCandidates();

    // The output, loading the module on the first call; null when it could
    // not be loaded.
    AudioOutput *output();
    // Why the module could not be loaded; empty while it was not tried or
    // when it loaded.
    QString error() const { return m_error; }

private:
    QStringList m_candidates;
    bool m_tried = false;
    std::unique_ptr<AudioOutput> m_output;
    QString m_error;
};
