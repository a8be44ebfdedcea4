#include "support/hostile.h"

#include <csignal>

namespace TestSupport {

QList<HostileText> hostileTexts() {
    QList<HostileText> texts;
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
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace TestSupport
