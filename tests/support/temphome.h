#pragma once
// Every test runs in its own HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and TMPDIR, never in the
// user's real folders. Derive test fixtures from TempHomeTest.

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace TestSupport {

// Points HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and TMPDIR at fresh folders for its lifetime.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString home() const;
    QString config() const;
    QString tmp() const;
    QString cache() const;
    // A path inside the temporary HOME (folders are created).
    QString path(const QString &relative) const;

private:
    QTemporaryDir m_root;
    QByteArray m_oldHome, m_oldConfig, m_oldTmp, m_oldCache;
    bool m_hadCache = false;
};

class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override { m_home = std::make_unique<TempHome>(); }
    void TearDown() override { m_home.reset(); }
    TempHome &home() { return *m_home; }

private:
    std::unique_ptr<TempHome> m_home;
};

// Sets (or, with a null value, removes) an environment variable for its
// lifetime; the former value comes back after.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QByteArray m_name, m_old;
    bool m_had;
};

// The folder the build puts the executable and its tools in.
QString binDir();
// The source tree.
QString sourceDir();
// Writes a file (folders created); returns its path.
QString writeFile(const QString &path, const QByteArray &content);
// A file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);

} // namespace TestSupport
