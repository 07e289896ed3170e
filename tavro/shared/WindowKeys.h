#pragma once

#include <QString>

// The keys under which the windows keep their placement and their own numbers
// in the per-user store (see Windows). Each is the section name of its
// window; the spellings are the stored ones and must not change, or windows
// lose what operators have stored.
namespace windowkeys {

inline constexpr char MDIForm1[] = "MAINWINDOW";
inline constexpr char frmMonitor[] = "MONITORWINDOW";
inline constexpr char frmData[] = "DATAWINDOW";
inline constexpr char frmBigCounter[] = "BIGCOUNTERWINDOW";
inline constexpr char frmReaderSettings[] = "READERSETTINGSWINDWOW";
// frmZubSettings and frmHobSettings share one key.
inline constexpr char frmZubSettings[] = "ZUBSETTINGSWINDWOW";
inline constexpr char frmHobSettings[] = "ZUBSETTINGSWINDWOW";
inline constexpr char frmZubPowerTab[] = "ZUBPOWERTABWINDWOW";
inline constexpr char frmPolling[] = "POLLINGCONFIGURATIONWINDOW";
inline constexpr char frmNoiseMonitor[] = "NOISEWINDOW";
inline constexpr char frmPlot[] = "PLOTWINDOW";
inline constexpr char frmFFT[] = "FFTWINDOW";
inline constexpr char frmDiagnostics[] = "DIAGNOSTICSWINDOW";
inline constexpr char frmHfDiagnostics[] = "HFDIAGNOSTICSWINDOW";
inline constexpr char frmSweapTest[] = "SWEAPTESTWINDOW";
inline constexpr char frmDowser[] = "DOWSERWINDOW";
inline constexpr char frmHttp[] = "HTTPWINDOW";
inline constexpr char frmErrorMessage[] = "ERRORMESSAGEWINDOW";
inline constexpr char frmRead[] = "TRANSPONDERREADWINDOW";
inline constexpr char frmWrite[] = "TRANSPONDERWRITEWINDOW";
inline constexpr char frmReadOrvik[] = "TRANSPONDERREADWINDOWO";
inline constexpr char frmWriteOrvik[] = "TRANSPONDERWRITEWINDOWO";
inline constexpr char frmReadUHF2[] = "UHFTRANSPONDERREADWINDOW";
inline constexpr char frmWriteUHF2[] = "UHFTRANSPONDERWRITEWINDOW";
inline constexpr char frmReadEPC[] = "READEPCWINDOW";
inline constexpr char frmWriteEPC[] = "WRITEEPCWINDOW";
inline constexpr char frmWriteEPCgen2[] = "WRITEEPCGEN2WINDOW";
// frmWriteGen2Personalisation and frmGen2Personalisieren share one key.
inline constexpr char frmWriteGen2Personalisation[] = "GEN2TRANSPONDERPERSONALISATION";
inline constexpr char frmGen2Personalisieren[] = "GEN2TRANSPONDERPERSONALISATION";
inline constexpr char frmKillTag[] = "KILLTAGWINDOW";
inline constexpr char frmPutTagsIntoAbox[] = "TAGCAPTURECONTROLWINDOW";

// Capture box number n: "CaptureBox" and n in decimal.
inline QString frmTagBox(int n)
{
    return QStringLiteral("CaptureBox") + QString::number(n);
}

} // namespace windowkeys
