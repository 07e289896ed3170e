#include "SpeakerBeep.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtEndian>

SpeakerBeep::SpeakerBeep(QObject *parent)
    : QObject(parent)
{}

QByteArray SpeakerBeep::toneSamples(int hz, int ms, int sampleRate)
{
    constexpr qint16 Level = 8192;
    const qint64 count = qint64(sampleRate) * qMax(0, ms) / 1000;
    QByteArray samples(count * 2, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) {
        // The sign of the half period the sample falls in.
        const bool high = hz > 0 && (i * 2 * hz / sampleRate) % 2 == 0;
        qToLittleEndian<qint16>(high ? Level : qint16(-Level), samples.data() + 2 * i);
    }
    return samples;
}

bool SpeakerBeep::beep(int hz, int ms)
{
    if (hz <= 0 || ms <= 0)
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    auto *sink = new QAudioSink(device, format, this);
    auto *buffer = new QBuffer(sink);
    buffer->setData(toneSamples(hz, ms, SampleRate));
    buffer->open(QIODevice::ReadOnly);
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
