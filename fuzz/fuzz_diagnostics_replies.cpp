// Replies of the measurement windows as a reader may send them: spectrum
// start and block replies, HF diagnosis channel lists, and reader test
// measurements into the test list. The first byte picks the block number.

#include "FftModel.h"
#include "HfDiagnosisModel.h"
#include "ReaderTestLog.h"
#include "ZubMeasurementRecord.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const int block = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    FftModel spectrum;
    spectrum.setAbtastRate(1040);
    FftModel::isStartReply(bytes);
    if (FftModel::isBlockReply(bytes)) {
        spectrum.storeBlock(block, bytes);
        for (int i = 0; i <= FftModel::Points + 1; ++i) {
            check(spectrum.fftPunkt(i) >= 0);
            spectrum.drawnValue(i, true);
        }
        const FftModel::Peak peak = spectrum.peak(true);
        check(peak.index == -1 || (peak.index >= 2 && peak.index <= FftModel::Points));
        spectrum.frequencyText(peak.index);
    }

    HfDiagnosisModel hf;
    if (hf.accept(bytes)) {
        check(bytes.size() >= HfDiagnosisModel::MinimumBytes);
        check(hf.channelCount() >= 0 && hf.channelCount() <= HfDiagnosisModel::MaxChannels);
        for (int i = 0; i <= hf.channelCount() + 1; ++i)
            check(hf.level(i) >= 0 && hf.level(i) <= 255);
        hf.textList(QLatin1Char(','));
        check(hf.axisText().contains(QLatin1Char('.')));
    }
    for (int i = 0; i < HfDiagnosisModel::SilentTicksToClear; ++i)
        hf.silentTick();
    check(hf.channelCount() == 0);

    ZubMeasurementRecord record;
    record.parseZubStatus(bytes);
    if (record.valid) {
        ReaderTestLog log;
        log.addMeasurement(record);
    }
    return 0;
}
