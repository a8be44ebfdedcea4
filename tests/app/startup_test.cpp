#include "app/menubar1.h"
#include "app/modulevalues.h"
#include "app/startup.h"
#include "app/vantrelo.h"
#include "app/window1.h"
#include "core/keyfile.h"
#include "core/trace.h"
#include "engine/outputjournal.h"
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "support/temphome.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <sys/stat.h>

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

namespace {

// The real program, started in the current temporary home.
class RunningProgram {
public:
    RunningProgram() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(TestSupport::binDir() + QStringLiteral("/Vantrelo"), {});
        m_program.waitForStarted(5000);
    }
    ~RunningProgram() {
        if (m_program.state() != QProcess::NotRunning)
            Kill();
    }
    static bool WaitUntil(const std::function<bool()> &ready, int limitMs = 20000) {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < limitMs)
            QThread::msleep(50);
        return ready();
    }
    // Ends it as a logout does; true when it ended well.
    bool Quit() {
        ::kill(pid_t(m_program.processId()), SIGTERM);
        return m_program.waitForFinished(10000) && m_program.exitStatus() == QProcess::NormalExit &&
               m_program.exitCode() == 0;
    }
    void Kill() {
        ::kill(pid_t(m_program.processId()), SIGKILL);
        m_program.waitForFinished(5000);
    }

private:
    QProcess m_program;
};

QString traceLog() {
    return QString::fromUtf8(TestSupport::readFile(Module1::TracePath()));
}

bool opened() {
    return traceLog().contains(QStringLiteral("fin de fonction Open()"));
}

} // namespace

// A FIFO (or any file that is no regular file) under the name of a settings
// file is not waited on: the program opens with the defaults, says so in its
// trace log, and a logout still ends it.
TEST(SettingsFiles, AFifoUnderTheirNameNeitherHangsTheStartNorDeafensTheProgram) {
    struct Case {
        const char *name;
        const char *line; // what the trace log says
    } cases[] = {
        {"Vantrelo.qt", "Vantrelo.qt :: réglages par défaut de « Moov » : ce n'est pas un fichier ordinaire"},
        {"Vantrelo.settings", "Open_PrefsSettings(Mask) = fichier illisible ce n'est pas un fichier ordinaire"},
        {"Vantrelo.setup", "Vantrelo.setup ignoré : ce n'est pas un fichier ordinaire"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempHome home;
        const QString prefs = Framework::SpecialFolder::Preferences();
        if (QLatin1String(c.name) == QLatin1String("Vantrelo.qt")) {
            ASSERT_TRUE(Module1::WriteKeyFile(prefs + QStringLiteral("/Vantrelo.settings"),
                                              {{QStringLiteral("Qt_type"), QStringLiteral("spit")},
                                               {QStringLiteral("Qt_subtype"), QStringLiteral("Moov")},
                                               {QStringLiteral("Qt_manufacturer"), QStringLiteral("appl")}}));
        }
        ASSERT_EQ(::mkfifo(QFile::encodeName(prefs + QLatin1Char('/') + QLatin1String(c.name)).constData(), 0600), 0);
        RunningProgram program;
        ASSERT_TRUE(RunningProgram::WaitUntil(opened)) << "the start waits on the FIFO";
        EXPECT_TRUE(RunningProgram::WaitUntil([&c] { return traceLog().contains(QString::fromUtf8(c.line)); }, 5000))
            << traceLog().toStdString();
        EXPECT_TRUE(program.Quit());
    }
}

// A session killed in the middle of a run left an older movie aside: the next
// start puts it back and its trace log, begun anew, says so.
TEST(OutputRecovery, WhatIsPutRightAtTheStartIsInTheNewTraceLog) {
    TestSupport::TempHome home;
    const QString out = home.path(QStringLiteral("films/")) + QStringLiteral("mon film.mov");
    const QString aside = home.path(QStringLiteral("films/")) + QStringLiteral(".mon film.mov.ancien-1");
    TestSupport::writeFile(aside, "la version d'hier");
    TestSupport::writeFile(out, "moitié de la nouvelle");
    const auto identity = [](const QString &path) {
        const auto id = Module1::OutputJournal::FileIdentity::Of(path);
        return QStringLiteral("%1:%2:%3:%4:%5").arg(id->device).arg(id->inode).arg(id->size).arg(id->modified).arg(id->born);
    };
    // The journal of a program that is gone: its lock file is held by nobody.
    const QString journals = Framework::SpecialFolder::Preferences() + QStringLiteral("/sorties en cours/");
    const QJsonObject entry{{QStringLiteral("sortie"), out},
                            {QStringLiteral("ancienne"), aside},
                            {QStringLiteral("sortie_id"), identity(out)},
                            {QStringLiteral("ancienne_id"), identity(aside)}};
    TestSupport::writeFile(journals + QStringLiteral("parti.json"), QJsonDocument(QJsonArray{entry}).toJson());
    TestSupport::writeFile(journals + QStringLiteral("parti.verrou"), QByteArray());

    RunningProgram program;
    // Looked for in the log that the window's opening begins, not in the one it deletes.
    ASSERT_TRUE(RunningProgram::WaitUntil(opened));
    const QString line = QStringLiteral("Sorties d'une session interrompue :: remis en place : ") + out;
    EXPECT_TRUE(RunningProgram::WaitUntil([&line] { return traceLog().contains(line); }, 5000)) << traceLog().toStdString();
    EXPECT_EQ(TestSupport::readFile(out), QByteArray("la version d'hier"));
    EXPECT_TRUE(program.Quit());
}

// Every running copy works in a folder of its own inside the Temporary
// folder (its "movietemp.mov" there), removed when it ends; the folder of a
// copy killed with -9 is removed by the next start.
TEST(WorkFolders, EachRunningCopyHasItsOwnAndNoneOutlivesItsCopy) {
    TestSupport::TempHome home;
    const QDir temporary(Framework::SpecialFolder::Temporary());
    const auto folders = [&temporary] {
        return temporary.entryList({QStringLiteral("travail-*")}, QDir::Dirs | QDir::Hidden);
    };
    RunningProgram one;
    ASSERT_TRUE(RunningProgram::WaitUntil([&] { return folders().size() == 1; }));
    const QString first = folders().first();
    RunningProgram two;
    ASSERT_TRUE(RunningProgram::WaitUntil([&] { return folders().size() == 2; }));
    // What a recompression leaves while it runs.
    for (const QString &folder : folders())
        TestSupport::writeFile(temporary.filePath(folder + QStringLiteral("/movietemp.mov")), QByteArray(1 << 20, 'x'));

    one.Kill();
    ASSERT_TRUE(two.Quit());
    EXPECT_EQ(folders(), QStringList{first});

    QFile::remove(Module1::TracePath());
    RunningProgram three;
    const QString removed = QStringLiteral("Session interrompue :: dossier de travail d'une session terminée supprimé : ") +
                            temporary.filePath(first) + QStringLiteral(" (1,0 Mo)");
    ASSERT_TRUE(RunningProgram::WaitUntil(opened));
    EXPECT_TRUE(RunningProgram::WaitUntil([&removed] { return traceLog().contains(removed); }, 5000))
        << traceLog().toStdString();
    EXPECT_EQ(folders().size(), 1);
    EXPECT_FALSE(folders().contains(first));
    ASSERT_TRUE(three.Quit());
    EXPECT_TRUE(folders().isEmpty());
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
