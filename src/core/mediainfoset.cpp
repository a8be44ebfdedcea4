#include "core/mediainfoset.h"

#include "core/tools.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "framework/specialfolders.h"
#include "framework/wholefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <map>

namespace Module1 {

namespace {

// Markers that no field mediainfo prints holds: record and unit separators
// around the piece's number ("" ends a stream's text).
constexpr QChar kOpen(0x1e);
constexpr QChar kClose(0x1f);

QString marker(int id) {
    return kOpen + (id > 0 ? QString::number(id) : QString()) + kClose;
}

// The sections a template file may name, in the order mediainfo prints them.
const QStringList &sectionNames() {
    static const QStringList names{QStringLiteral("General"), QStringLiteral("Video"), QStringLiteral("Audio"),
                                   QStringLiteral("Text"),    QStringLiteral("Other"), QStringLiteral("Image"),
                                   QStringLiteral("Menu")};
    return names;
}

bool joinable(const QString &templ) {
    const qsizetype semi = templ.indexOf(QLatin1Char(';'));
    return semi > 0 && sectionNames().contains(templ.left(semi)) && !templ.contains(QLatin1Char('\n')) &&
           !templ.contains(QLatin1Char('\r')) && !templ.contains(kOpen) && !templ.contains(kClose);
}

// The template file for a text, written once per temporary folder: the text
// is the same for every file of an import.
QString templateFile(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    const QString name = QStringLiteral("mediainfo-") +
                         QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16)) +
                         QStringLiteral(".txt");
    const QString path = QDir(Framework::SpecialFolder::WorkFolder()).filePath(name);
    QFileInfo info(path);
    if (info.isFile() && info.size() == bytes.size())
        return path;
    return Framework::WriteWholeFile(path, bytes) ? path : QString();
}

} // namespace

QString CombinedInformText(const QStringList &templates, QStringList *joined) {
    joined->clear();
    std::map<int, QString> lines; // section order -> its line
    for (const QString &templ : templates) {
        if (!joinable(templ) || joined->contains(templ))
            continue;
        joined->append(templ);
        const qsizetype semi = templ.indexOf(QLatin1Char(';'));
        const int section = static_cast<int>(sectionNames().indexOf(templ.left(semi)));
        QString &line = lines[section];
        if (line.isEmpty())
            line = templ.left(semi + 1);
        line += marker(static_cast<int>(joined->size())) + templ.mid(semi + 1);
    }
    QString text;
    for (const auto &[section, line] : lines)
        text += line + marker(0) + QLatin1Char('\n');
    return text;
}

std::optional<QHash<QString, QString>> SplitCombinedReport(const QString &output, const QStringList &joined) {
    QHash<QString, QString> answers;
    qsizetype at = output.indexOf(kOpen);
    if (at < 0) {
        // Nothing of the file was printed (no such file, no mediainfo, an
        // error): each template alone prints the same.
        for (const QString &templ : joined)
            answers.insert(templ, output);
        return answers;
    }
    const QString prefix = output.left(at);
    QList<QString> pieces(joined.size());
    QString tail;
    bool ended = false;
    while (at >= 0) {
        const qsizetype close = output.indexOf(kClose, at + 1);
        if (close < 0)
            return std::nullopt;
        const QString idText = output.mid(at + 1, close - at - 1);
        const qsizetype next = output.indexOf(kOpen, close + 1);
        const QString segment = output.mid(close + 1, next < 0 ? -1 : next - close - 1);
        if (idText.isEmpty()) {
            // Between the streams' texts mediainfo prints nothing; after the
            // last one, its line end.
            if (next >= 0 && !segment.isEmpty())
                return std::nullopt;
            tail = segment;
            ended = true;
        } else {
            bool ok = false;
            const int id = idText.toInt(&ok);
            if (!ok || id < 1 || id > joined.size())
                return std::nullopt;
            pieces[id - 1] += segment;
            ended = false;
        }
        at = next;
    }
    if (!ended)
        return std::nullopt;
    for (qsizetype i = 0; i < joined.size(); ++i)
        answers.insert(joined.at(i), prefix + pieces.at(i) + tail);
    return answers;
}

QHash<QString, QString> get_mediainfo_set(const QString &path, const QStringList &templates) {
    QHash<QString, QString> answers;
    QStringList joined;
    const QString text = CombinedInformText(templates, &joined);
    if (joined.size() > 1) {
        const QString file = templateFile(text);
        if (!file.isEmpty()) {
            const QString command = MediainfoCommand(
                QStringLiteral("--Inform=") + Framework::QuoteForShell(QStringLiteral("file://") + file), path);
            const QString output = Framework::Shell::Run(command, nullptr, Framework::Shell::kProbeLimitMs);
            trace(QStringLiteral("get_mediainfo::") + command + QStringLiteral(" (%1 modèles)").arg(joined.size()));
            if (const auto split = SplitCombinedReport(output, joined))
                answers = *split;
            else
                trace(QStringLiteral("get_mediainfo:: réponse groupée illisible, une requête par modèle"));
        }
    }
    // What the run could not answer is asked the usual way.
    for (const QString &templ : templates)
        if (!answers.contains(templ))
            answers.insert(templ, get_mediainfo(path, templ));
    return answers;
}

} // namespace Module1
