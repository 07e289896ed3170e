#include "AudioModule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLibrary>

AudioModule::AudioModule()
    : AudioModule(defaultCandidates())
{}

AudioModule::AudioModule(QStringList candidates)
    : m_candidates(std::move(candidates))
{}

// The module stays loaded: objects it made may still have events queued.
AudioModule::~AudioModule() = default;

QStringList AudioModule::defaultCandidates()
{
    if (!QCoreApplication::instance())
        return {};
    return {QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(FileName)};
}

AudioOutput *AudioModule::output()
{
    if (m_tried)
        return m_output.get();
    m_tried = true;
    QStringList failures;
    for (const QString &path : std::as_const(m_candidates)) {
        // A path that names no file is not handed on: the loader would try
        // variants of the name and report those.
        if (path.contains(u'/') && !QFileInfo::exists(path)) {
            failures << QStringLiteral("%1: no such file").arg(path);
            continue;
        }
        QLibrary library(path);
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        const auto create =
            reinterpret_cast<TavroAudioCreate>(library.resolve(TAVRO_AUDIO_CREATE_SYMBOL));
        if (!create) {
            failures << library.errorString();
            continue;
        }
        m_output.reset(create());
        if (m_output)
            return m_output.get();
        failures << QStringLiteral("%1 gave no output").arg(path);
    }
    m_error = QStringLiteral("the audio module %1 could not be loaded, sounds stay silent: %2")
                  .arg(QString::fromLatin1(FileName), failures.join(QStringLiteral("; ")));
    qWarning().noquote() << "sound:" << m_error;
    return nullptr;
}
