/*
 * Redirects a test's environment to folders under one temporary root and restores it afterwards.
 * TempHome saves each old value while setting the new one, and its destructor writes them back;
 * ScopedEnv does the same for a single variable. Both change the whole process, so nested objects
 * must end in the reverse order of their creation.
 */
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {

// Reads the old value before overwriting it. An unset variable comes back as an empty array, just
// like one set to nothing.
static QByteArray setEnv(const char *name, const QString &value) {
    const QByteArray old = qgetenv(name);
    qputenv(name, QFile::encodeName(value));
    return old;
}

// The root's place is chosen before TMPDIR changes, so a TempHome made inside another one lands in
// the outer one's tmp folder.
TempHome::TempHome() : m_root(QDir::tempPath() + QStringLiteral("/vantrelo-test-XXXXXX")) {
    const QString root = m_root.path();
    // The desktop trash lives in the home's data folder, which must exist for it to be used.
    QDir().mkpath(root + QStringLiteral("/home/.local/share"));
    QDir().mkpath(root + QStringLiteral("/config"));
    QDir().mkpath(root + QStringLiteral("/tmp"));
    // Asked before setEnv, after which the variable would always be set.
    m_hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    m_oldCache = setEnv("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
    m_oldHome = setEnv("HOME", root + QStringLiteral("/home"));
    m_oldConfig = setEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    m_oldTmp = setEnv("TMPDIR", root + QStringLiteral("/tmp"));
}

// The body runs before m_root is destroyed, so the environment points back before the folders are
// removed.
TempHome::~TempHome() {
    qputenv("HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("TMPDIR", m_oldTmp);
    if (m_hadCache)
        qputenv("XDG_CACHE_HOME", m_oldCache);
    else
        qunsetenv("XDG_CACHE_HOME");
}

QString TempHome::home() const { return m_root.path() + QStringLiteral("/home"); }
QString TempHome::config() const { return m_root.path() + QStringLiteral("/config"); }
QString TempHome::tmp() const { return m_root.path() + QStringLiteral("/tmp"); }
QString TempHome::cache() const { return m_root.path() + QStringLiteral("/cache"); }

QString TempHome::path(const QString &relative) const {
    const QString p = home() + QLatin1Char('/') + relative;
    // Creates the parent only: for "a/b.mp4" it makes "a", not the file.
    QDir().mkpath(QFileInfo(p).absolutePath());
    return p;
}

ScopedEnv::ScopedEnv(const char *name, const char *value)
    : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    // m_had tells a variable that was empty from one that was absent.
    if (m_had)
        qputenv(m_name.constData(), m_old);
    else
        qunsetenv(m_name.constData());
}

QString binDir() { return QStringLiteral(VANTRELO_BIN_DIR); }
QString sourceDir() { return QStringLiteral(VANTRELO_SOURCE_DIR); }

QString writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace TestSupport
