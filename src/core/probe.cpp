#include "core/probe.h"

#include "core/tools.h"
#include "core/trace.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "framework/text.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace Module1 {

using Framework::Text::InStr;
using Framework::Text::Mid;

// Splits at the commas that stand outside parentheses and brackets:
// "yuv420p(tv, bt709, progressive)" is one part.
static QStringList splitParts(const QString &text) {
    QStringList parts;
    QString part;
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0)
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

// The characters from position first to position last (1-based); empty when
// that span is empty or starts nowhere.
static QString span(const QString &text, qsizetype first, qsizetype last) {
    if (first < 1 || last < first)
        return QString();
    return Mid(text, first, last - first + 1);
}

// Leading blanks: ffmpeg's report shows what belongs to what by indentation.
static qsizetype indentOf(const QString &line) {
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

QString FfmpegProbeRecord(const QString &report) {
    std::optional<QStringList> video, audio, duration, input;
    // ffmpeg ends its lines with LF; a report with CR or CRLF reads the same.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = report.split(lineEnd);
    // Only the report's own lines count. A file's metadata (a title, a
    // handler name, even a tag's name) can hold "Stream #0:0: Video: ...",
    // so everything indented under a "Metadata:" heading is skipped.
    qsizetype metadataIndent = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype indent = indentOf(line);
        if (metadataIndent >= 0 && indent > metadataIndent)
            continue;
        metadataIndent = -1;
        const QStringView text = QStringView(line).mid(indent);
        if (text.startsWith(QLatin1String("Metadata:"))) {
            metadataIndent = indent;
            continue;
        }
        if (text.startsWith(QLatin1String("Stream #"))) {
            if (qsizetype p = InStr(line, QStringLiteral("video:")))
                video = splitParts(Mid(line, p + 7));
            if (qsizetype p = InStr(line, QStringLiteral("audio:")))
                audio = splitParts(Mid(line, p + 7));
        } else if (text.startsWith(QLatin1String("Duration:"))) {
            duration = splitParts(Mid(line, InStr(line, QStringLiteral("Duration:")) + 10));
        } else if (!input && indent == 0 && text.startsWith(QLatin1String("Input #"))) {
            // A file name may hold line ends: the line goes on to its "':".
            QString whole = line;
            while (!whole.endsWith(QLatin1String("':")) && i + 1 < lines.size())
                whole += QLatin1Char('\n') + lines.at(++i);
            input = splitParts(Mid(whole, 9));
        }
    }

    QStringList fields;
    auto record = [&fields] { return fields.isEmpty() ? QStringLiteral("******") : fields.join(QLatin1Char('*')); };

    if (!input || input->size() < 2 || !video)
        return record();
    fields << input->at(1).trimmed() + QStringLiteral(" (") + video->at(0) + QLatin1Char(')');

    // The size part: " 1920x1080 [SAR 1:1 DAR 16:9]", the third part as a rule;
    // a stream without a pixel format has it earlier.
    static const QRegularExpression sizeForm(QStringLiteral("^ ?\\d+x\\d+"));
    qsizetype sizeIndex = -1;
    for (qsizetype i = 1; i < video->size() && sizeIndex < 0; ++i)
        if (sizeForm.match(video->at(i)).hasMatch())
            sizeIndex = i;
    if (sizeIndex < 0 && video->size() >= 3)
        sizeIndex = 2;
    if (sizeIndex < 0)
        return record();
    const QString size = video->at(sizeIndex);
    const qsizetype x = InStr(size, QStringLiteral("x"));
    const qsizetype bracket = InStr(size, QStringLiteral("["));
    fields << span(size, 2, x - 1);
    if (bracket > 0) {
        fields << span(size, x + 1, bracket - 2);
        fields << span(size, 2, bracket - 2);
    } else {
        fields << (x > 0 ? Mid(size, x + 1) : QString());
        fields << Mid(size, 2);
    }

    if (!duration)
        return record();
    fields << duration->at(0);

    // The display aspect: in the size part's brackets, or in a part of its own
    // (", SAR 16:15 DAR 4:3,") when the container overrides the codec's; the
    // latter is the one that applies.
    QString aspect;
    for (qsizetype i = sizeIndex; i < video->size(); ++i) {
        const QString part = video->at(i);
        const qsizetype dar = InStr(part, QStringLiteral("DAR"));
        if (dar <= 0)
            continue;
        const qsizetype close = InStr(part, QStringLiteral("]"), dar);
        aspect = (close > 0 ? span(part, dar + 4, close - 1) : Mid(part, dar + 4)).trimmed();
    }
    fields << aspect;

    if (!audio)
        return record();
    fields << audio->at(0);
    return record();
}

QString get_ffmpeg_info(const QString &shellPath, const QString &) {
    const QString ffmpeg = get_cmd_soft(QStringLiteral("ffmpeg"));
    const QString path = Framework::GetFolderItem(shellPath);
    if (path.isEmpty())
        return QStringLiteral("******");
    int code = 0;
    const QString output =
        Framework::Shell::Run(ffmpeg + QStringLiteral(" -i ") + Framework::QuoteForShell(path), &code,
                              Framework::Shell::kProbeLimitMs);
    trace(QStringLiteral("result = ") + output);
    if (code < 0)
        return FfmpegProbeRecord(QString());
    return FfmpegProbeRecord(output);
}

} // namespace Module1
