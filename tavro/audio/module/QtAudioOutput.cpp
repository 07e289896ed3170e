/*
 * Plays sounds on the default audio device, for a program that gets the output through one
 * exported creation function. WAV files go through effects cached by path, while raw samples get a
 * sink of their own that deletes itself at the end.
 */
#include "QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

void QtAudioOutput::playWaveFile(const QString &path)
{
    QSoundEffect *effect = m_effects.value(path);
    if (!effect) {
        // A full cache is emptied as a whole: the 33rd distinct path deletes the 32 kept effects.
        if (m_effects.size() >= MaxCachedFiles) {
            qDeleteAll(m_effects);
            m_effects.clear();
        }
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(path));
        m_effects.insert(path, effect);
    }
    // Loads in the background and plays when ready; never waits.
    effect->play();
}

bool QtAudioOutput::playSamples(const QByteArray &samples, int sampleRate)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    auto *sink = new QAudioSink(device, format, this);
    // Child of the sink, so the samples live as long as the sink that reads them.
    auto *buffer = new QBuffer(sink);
    buffer->setData(samples);
    buffer->open(QIODevice::ReadOnly);
    // Idle means the buffer has run out. The sink is still emitting here, hence deleteLater
    // instead of delete.
    connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState) {
            sink->stop();
            sink->deleteLater();
        }
    });
    sink->start(buffer);
    if (sink->error() != QAudio::NoError) {
        sink->deleteLater();
        return false;
    }
    return true;
}

extern "C" Q_DECL_EXPORT AudioOutput *tavroAudioCreate()
{
    return new QtAudioOutput;
}
