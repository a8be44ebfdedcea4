// Test entry point shared by every test program: a QApplication (offscreen
// unless the caller chose a platform) and a temporary HOME for the whole run,
// so nothing a test does reaches the user's real folders.

#include "support/temphome.h"
#include "framework/specialfolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The run's own temporary root, left by TempHome's destructor.
    auto runHome = std::make_unique<TestSupport::TempHome>();
    const QString runtime = QDir::tempPath() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QApplication app(argc, argv);
    // The application looks for its tools and pictures beside its executable:
    // tests find them in the build's bin folder.
    QCoreApplication::setApplicationName(QStringLiteral("Vantrelo"));
    Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir());
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    runHome.reset();
    return rc;
}
