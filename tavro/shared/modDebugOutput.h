#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <functional>

// The trace of the program and the formatting of message texts.
//
// One trace object, owned by the application and handed to whoever traces.
// Trace lines go to stderr, each line led by the program name, and only while
// debugOutputEnabled is set; callers that build costly trace texts test the
// switch first. formatMessage works whether or not tracing is on.
//
// Texts carry the escapes \r, \n and \t (backslash and letter) and the
// numbered placeholders %1, %2, ...; formatMessage also replaces %p by the
// program's title.
class modDebugOutput
{
public:
    using Sink = std::function<void(const QByteArray &)>;

    // An empty program name takes the running program's name. The sink
    // receives the bytes of the trace; the default writes them to stderr.
    explicit modDebugOutput(const QString &programName = QString(), Sink sink = Sink());

    bool debugOutputEnabled = false;

    // Writes the text as it is. No line end is added.
    void debugPrint(const QString &text);

    // Writes the text with escapes and placeholders replaced; does nothing,
    // not even the formatting, while tracing is off.
    template <typename... Values>
    void debugPrintF(const QString &text, const Values &...values)
    {
        if (!debugOutputEnabled)
            return;
        debugPrint(substitute(text, {valueText(values)...}, false));
    }

    // The text with escapes, %p and placeholders replaced.
    template <typename... Values>
    static QString formatMessage(const QString &text, const Values &...values)
    {
        return substitute(text, {valueText(values)...}, true);
    }

    // The same with the values given as texts.
    static QString formatMessageList(const QString &text, const QStringList &values);

    // A value as it appears in a message: numbers in decimal, texts as they
    // are.
    template <typename T>
    static QString valueText(const T &value)
    {
        if constexpr (std::same_as<T, bool>)
            return value ? QStringLiteral("True") : QStringLiteral("False");
        else if constexpr (std::integral<T>)
            return QString::number(value);
        else if constexpr (std::floating_point<T>)
            return QString::number(value, 'g', 15);
        else if constexpr (std::same_as<T, QVariant>)
            return value.toString();
        else
            return QString(value);
    }

private:
    // Escapes first, then %p (when asked) and the placeholders in one pass
    // over the text, so a value is never read as a placeholder itself.
    static QString substitute(const QString &text, const QStringList &values, bool programName);

    QString m_programName;
    Sink m_sink;
    bool m_atLineStart = true;
};
