/*
 * Supplies awkward input and conditions: texts that strain encoding and escaping, a cap on file
 * growth, an oversized picture and a process check. The pieces stand alone, but FileSizeLimit
 * changes the state of the whole process between its constructor and destructor.
 */
#include "support/hostile.h"

#include <QFile>
#include <csignal>

namespace TestSupport {

QList<HostileText> hostileTexts() {
    QList<HostileText> texts;
    // Covers U+0000 to U+001F. The control stands between two letters so that trimming cannot
    // remove it: 0x0b gives the name "U+000b" and the text a, control, b.
    for (char16_t c = 0; c < 0x20; ++c)
        texts.append({QStringLiteral("U+%1").arg(int(c), 4, 16, QLatin1Char('0')),
                      QStringLiteral("a") + QChar(c) + QStringLiteral("b")});
    texts.append({QStringLiteral("lone high surrogate"), QStringLiteral("x") + QChar(char16_t(0xD83D)) + QStringLiteral("y")});
    texts.append({QStringLiteral("lone low surrogate"), QString(QChar(char16_t(0xDE00))) + QStringLiteral("z")});
    texts.append({QStringLiteral("U+FFFE"), QString(QChar(char16_t(0xFFFE)))});
    texts.append({QStringLiteral("U+FFFF"), QStringLiteral("fin") + QChar(char16_t(0xFFFF))});
    texts.append({QStringLiteral("CDATA end"), QStringLiteral("]]>")});
    texts.append({QStringLiteral("markup"), QStringLiteral("<&>\"'")});
    texts.append({QStringLiteral("escape look-alike"), QStringLiteral("C:\\u000b \\\\ \\")});
    texts.append({QStringLiteral("look-alike with a control"), QStringLiteral("\\u000b\v\\")});
    texts.append({QStringLiteral("CR LF"), QStringLiteral("ligne 1\r\nligne 2\r")});
    texts.append({QStringLiteral("emoji"), QStringLiteral("vacances 🎬🇫🇷")});
    texts.append({QStringLiteral("blanks only"), QStringLiteral(" \t ")});
    texts.append({QStringLiteral("100 000 characters"), QString(100000, QLatin1Char('m'))});
    return texts;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // The default action of SIGXFSZ ends the process, so it is ignored before the limit drops.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    // The limit goes back up while the signal is still ignored, so no write in between can end the
    // process.
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

QByteArray hugePng() {
    auto crc = [](const QByteArray &bytes) {
        quint32 c = 0xffffffffu;
        for (const char b : bytes) {
            c ^= quint8(b);
            // 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so the constant
            // is mixed in without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    auto be32 = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    auto chunk = [&](const char *type, const QByteArray &data) {
        const QByteArray body = QByteArray(type) + data;
        return be32(quint32(data.size())) + body + be32(crc(body));
    };
    const QByteArray header = be32(16000) + be32(16000) + QByteArray("\x08\x00\x00\x00\x00", 5);
    // A row is one filter byte and 16000 pixels, so 64 rows are 1024064 zero bytes, which compress
    // to very little. mid(4) drops the length that qCompress puts in front.
    const QByteArray rows = qCompress(QByteArray(64 * 16001, '\0')).mid(4); // zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", rows) +
           chunk("IEND", QByteArray());
}

bool processRuns(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself contain ")", so the last one is sought; the state letter
    // stands two characters on, as the S in "12 (a) b) S".
    return !text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
}

} // namespace TestSupport
