/*
 * Carries the settings between a CHob and the texts and flags of a form. fill reads the object
 * into a new form, and take writes the edited times and active readers back, turning text into
 * numbers through leadingNumber. The remaining functions supply the texts for limits, the notice
 * and the caption.
 */
#include "HobSettingsForm.h"

#include "CHob.h"

#include <limits>

HobSettingsForm HobSettingsForm::fill(const CHob &hob)
{
    HobSettingsForm f;
    f.readingTime = QString::number(hob.Reading_Time());
    f.readingTimeEnabled = hob.enable_Reading_Time();
    f.filterTime = QString::number(hob.Filter_Time());
    f.filterTimeEnabled = hob.enable_Filter_Time();
    f.activeReadersEnabled = hob.enable_Active_Readers();
    // The CHob numbers its readers from 1, the array from 0.
    for (int n = 1; n <= int(f.activeReaders.size()); ++n)
        f.activeReaders[size_t(n - 1)] = hob.activeReader(n);
    f.resetVisible = hob.resetToFactorySettingsEnabled();
    f.setEnabled = hob.configurationEnable();
    if (!f.setEnabled) {
        f.noticeShown = true;
        f.notice = notConfigurableText(hob.ConfigurationScheme());
    }
    return f;
}

void HobSettingsForm::take(CHob &hob) const
{
    hob.setReading_Time(leadingNumber(readingTime));
    hob.setFilter_Time(leadingNumber(filterTime));
    for (int n = 1; n <= int(activeReaders.size()); ++n)
        hob.setActiveReader(n, activeReaders[size_t(n - 1)]);
}

int HobSettingsForm::leadingNumber(const QString &text)
{
    qint64 value = 0;
    for (QChar c : text.trimmed()) {
        // isDigit() also accepts digits of other scripts; the second test stops at them, since
        // subtracting '0' would give wrong values. Empty text and "-5" both give 0.
        if (!c.isDigit() || c.unicode() > '9')
            break;
        value = value * 10 + (c.unicode() - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return int(value);
}

QString HobSettingsForm::clampText(const QString &text, int maximum)
{
    // With a maximum of 255, "300" becomes "255", while "12x" counts as 12 and comes back
    // unchanged.
    return leadingNumber(text) > maximum ? QString::number(maximum) : text;
}

QString HobSettingsForm::notConfigurableText(quint32 scheme)
{
    return QStringLiteral("HOB config scheme : ") + QStringLiteral("\r\n") +
           QString::number(scheme, 16).toUpper() + QStringLiteral("\r\n\r\n") +
           QStringLiteral("Tavro") + QStringLiteral(" can't configure this HOB.") +
           QStringLiteral("Dedicated configuration utility required");
}

QString HobSettingsForm::caption(bool modified)
{
    return QLatin1String(Caption) + (modified ? QStringLiteral("*") : QString());
}
