#include "app/menubar1.h"
#include "app/modulevalues.h"
#include "app/startup.h"
#include "app/vantrelo.h"
#include "app/window1.h"
#include "framework/text.h"
#include "support/temphome.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>

class StartupTest : public TestSupport::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        delete Window1::current();
        std::unique_ptr<Vantrelo> app(App());
        RegisterApp(nullptr);
        TempHomeTest::TearDown();
    }
};

TEST_F(StartupTest, ModuleValuesStartEmptyAndThenTheApplicationOpens) {
    Module1::resolutions[3] = QStringLiteral("left over");
    Module1::ViewQtprefs = true;
    Module1::mode_preview = 42;
    Module1::_InitModuleValues();
    for (const QString &entry : Module1::resolutions)
        EXPECT_TRUE(entry.isEmpty());
    EXPECT_FALSE(Module1::ViewQtprefs);
    EXPECT_EQ(Module1::mode_preview, 1);

    Startup::_Startup();
    // The application object, its menu bar on the main window, the bound
    // handlers, the frame sizes, and the window opened after the application.
    ASSERT_NE(App(), nullptr);
    Window1 *w = Window1::current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->menuBar(), App()->MenuBar());
    EXPECT_EQ(App()->MenuBar(), MenuBar1::instance());
    EXPECT_EQ(Window1::instance(), w); // the implicit instance is the open window
    for (const auto &binding : Vantrelo::MenuHandlers())
        EXPECT_TRUE(App()->HasMenuHandler(binding.name)) << binding.name.toStdString();
    EXPECT_EQ(Module1::resolutions[0], QStringLiteral("libre*720*576"));
    EXPECT_FALSE(appmn_viewLogsView()->isVisible());
}

TEST(Resolutions, TheApplicationsOpeningFillsTheFifteenFrameSizes) {
    Module1::_InitModuleValues();
    Vantrelo app;
    app.Event_Open();
    const char *const expected[15][3] = {
        {"libre", "720", "576"},       {"QCIF", "176", "144"},       {"CGA", "320", "200"},
        {"QVGA", "320", "240"},        {"CIF", "352", "288"},        {"VGA", "640", "480"},
        {"DV/D1 PAL", "720", "576"},   {"DV/D1 NTSC", "720", "480"}, {"AVI 16/9", "720", "404"},
        {"HD480", "852", "480"},       {"HD720 ou HD READY", "1280", "720"},
        {"WXGA", "1366", "768"},       {"WSXGA", "1600", "1024"},    {"HDV", "1440", "1080"},
        {"HD1080 ou FULL HD", "1920", "1080"},
    };
    using Framework::Text::NthField;
    for (int i = 0; i < 15; ++i) {
        const QString entry = Module1::resolutions[i];
        EXPECT_EQ(entry.count(QLatin1Char('*')), 2) << i;
        EXPECT_EQ(NthField(entry, QStringLiteral("*"), 1), QString::fromUtf8(expected[i][0])) << i;
        EXPECT_EQ(NthField(entry, QStringLiteral("*"), 2), QString::fromUtf8(expected[i][1])) << i;
        EXPECT_EQ(NthField(entry, QStringLiteral("*"), 3), QString::fromUtf8(expected[i][2])) << i;
    }
    EXPECT_EQ(Module1::resolutions[14], QStringLiteral("HD1080 ou FULL HD*1920*1080"));
}

// A logout or `kill` (SIGTERM) and a closed terminal (SIGHUP) quit through
// the normal close: the program ends with 0 and the settings are saved.
TEST(QuitSignals, TermAndHupSaveTheSettings) {
    for (int sig : {SIGTERM, SIGHUP}) {
        TestSupport::TempHome home;
        const QString settings = home.config() + QStringLiteral("/Vantrelo/Vantrelo.settings");
        const QString traceLog = home.config() + QStringLiteral("/Vantrelo/vantrelodbg.txt");
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(TestSupport::binDir() + QStringLiteral("/Vantrelo"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        // Up once its main window has opened.
        QElapsedTimer t;
        t.start();
        auto opened = [&] {
            QFile f(traceLog);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("fin de fonction Open()");
        };
        while (!opened() && t.elapsed() < 20000)
            QThread::msleep(50);
        ASSERT_TRUE(opened()) << "signal " << sig;
        ASSERT_FALSE(QFile::exists(settings));
        ::kill(pid_t(program.processId()), sig);
        ASSERT_TRUE(program.waitForFinished(10000)) << "signal " << sig;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "signal " << sig;
        EXPECT_EQ(program.exitCode(), 0) << "signal " << sig;
        EXPECT_TRUE(QFile::exists(settings)) << "signal " << sig;
    }
}

// Qt's own file chooser speaks French, as the rest of the program.
TEST(QtTranslations, TheFileChooserIsInFrench) {
    ASSERT_TRUE(Startup::_LoadQtTranslations()) << "qt6-translations-l10n missing";
    QFileDialog dialog(nullptr, QStringLiteral("Importer des séquences vidéos"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        texts << button->text();
    const QString all = texts.join(QLatin1Char('|'));
    for (const char *english : {"Look in:", "File &name:", "Files of type:", "&Open", "Cancel"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english << " in " << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Annuler"))) << all.toStdString();
}
