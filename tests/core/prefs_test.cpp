#include "core/prefs.h"
#include "faketools.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "support/dialogs.h"
#include "support/hostile.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <thread>

using TestSupport::TempHomeTest;

namespace {

class PrefsStore : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        Module1::ResetPrefsWarning();
    }
    void writeSetup(const QByteArray &xml) { TestSupport::writeFile(Module1::PrefsPath(), xml); }
};

TEST_F(PrefsStore, WithoutAFileEveryKeyReadsAsItsDefault) {
    TestSupport::ScriptedDialogs dialogs;
    for (const QString &key : Module1::PrefsKeys()) {
        EXPECT_EQ(Module1::Open_Prefs(key), QString()) << key.toStdString();
        EXPECT_EQ(Module1::Open_PrefsInteger(key), 0) << key.toStdString();
        EXPECT_FALSE(Module1::Open_PrefsBoolean(key)) << key.toStdString();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(Module1::PrefsPath(), Framework::SpecialFolder::Preferences() + QStringLiteral("/Vantrelo.setup"));
}

TEST_F(PrefsStore, WrittenValuesReadBackAtTheNextRead) {
    QList<QPair<QString, QString>> values;
    const QStringList texts{QStringLiteral("1"),  QStringLiteral("True"), QStringLiteral("False"),
                            QStringLiteral("3"),  QStringLiteral("070700"), QStringLiteral("1"),
                            QStringLiteral("2"),  QStringLiteral("/Films/Aperçu\\ vidéo"), QStringLiteral("True"),
                            QStringLiteral("8"),  QStringLiteral("  "), QStringLiteral("40"),
                            Module1::MakePreviewDefault(), QStringLiteral("16")};
    const QStringList keys = Module1::PrefsKeys();
    ASSERT_EQ(keys.size(), texts.size());
    for (int i = 0; i < keys.size(); ++i)
        values << qMakePair(keys[i], texts[i]);
    ASSERT_TRUE(Module1::Write_Prefs(values));

    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Module1::Open_Prefs(keys[i]), texts[i]) << keys[i].toStdString();
    // Readers ask with their own letter case.
    EXPECT_TRUE(Module1::Open_PrefsBoolean(QStringLiteral("Keepdate")));
    EXPECT_EQ(Module1::Open_PrefsInteger(QStringLiteral("type_Preview")), 8);
    EXPECT_EQ(Module1::Open_Prefs(QStringLiteral("Foldername_Preview")), QStringLiteral("/Films/Aperçu\\ vidéo"));
    EXPECT_EQ(Module1::Open_Prefs(QStringLiteral("absente")), QString());

    // The document: root "Preferences", the keys in the writer's order.
    QFile file(Module1::PrefsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList names;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            names << xml.name().toString();
    EXPECT_EQ(names, QStringList{QStringLiteral("Preferences")} + keys);

    // A new save counts from the very next read.
    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("compresseur"), QStringLiteral("0")}}));
    EXPECT_EQ(Module1::Open_Prefs(QStringLiteral("compresseur")), QStringLiteral("0"));
    EXPECT_EQ(Module1::Open_Prefs(QStringLiteral("modulo")), QString());
}

TEST_F(PrefsStore, LookupRulesOnHandWrittenFiles) {
    struct Case {
        const char *xml;
        const char *key;
        const char *expected;
    } cases[] = {
        // The first element of a name wins, whatever its letter case.
        {"<Preferences><KeepDate>True</KeepDate><keepdate>False</keepdate></Preferences>", "KEEPDATE", "True"},
        // An empty element, and one whose first child is an element.
        {"<Preferences><modulo/></Preferences>", "modulo", ""},
        {"<Preferences><modulo><x>4</x></modulo></Preferences>", "modulo", ""},
        // Another root name: its children are still looked at.
        {"<?xml version=\"1.0\"?><Reglages><Thread>3</Thread></Reglages>", "thread", "3"},
        // Blanks, entities and CDATA are kept as they are.
        {"<Preferences><mediainfo>   </mediainfo></Preferences>", "mediainfo", "   "},
        {"<Preferences><mediainfo> a &amp; b </mediainfo></Preferences>", "mediainfo", " a & b "},
        {"<Preferences><mediainfo><![CDATA[<x>]]></mediainfo></Preferences>", "mediainfo", "<x>"},
        // Only the root's own children are keys.
        {"<Preferences><groupe><modulo>8</modulo></groupe></Preferences>", "modulo", ""},
    };
    TestSupport::ScriptedDialogs dialogs;
    for (const Case &c : cases) {
        writeSetup(c.xml);
        EXPECT_EQ(Module1::Open_Prefs(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.xml;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PrefsStore, ADamagedFileWarnsOncePerRunAndEveryReadIsTraced) {
    TestSupport::ScriptedDialogs dialogs;
    writeSetup("<Preferences><compresseur>1</compresseur>"); // cut short
    for (const char *key : {"compresseur", "Thread", "mediainfo"})
        EXPECT_EQ(Module1::Open_Prefs(QString::fromLatin1(key)), QString());
    // It names the file and says what stands in for it.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Le fichier de préférences « ") + Module1::PrefsPath() +
                                               QStringLiteral(" » est illisible (")))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].endsWith(
        QStringLiteral(") : les réglages par défaut sont utilisés jusqu'au prochain enregistrement des préférences.")));
    const QStringList traced = CoreTest::traceMessages(QStringLiteral("Open_Prefs("));
    ASSERT_EQ(traced.size(), 3);
    EXPECT_TRUE(traced[0].startsWith(QStringLiteral("Open_Prefs(compresseur) :: fichier de préférences illisible")));

    writeSetup("ceci n'est pas du XML");
    EXPECT_EQ(Module1::Open_PrefsInteger(QStringLiteral("compresseur")), 0);
    EXPECT_EQ(dialogs.messages.size(), 1);
    // Once the preferences window has written a sound file, a later damage is reported again.
    Module1::ResetPrefsWarning();
    EXPECT_EQ(Module1::Open_Prefs(QStringLiteral("compresseur")), QString());
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(PrefsStore, AWorkerThreadReadingADamagedFileShowsNothing) {
    TestSupport::ScriptedDialogs dialogs;
    writeSetup("<Preferences><compresseur>1</compress>");
    QString fromWorker = QStringLiteral("?");
    std::thread worker([&fromWorker] { fromWorker = Module1::Open_Prefs(QStringLiteral("compresseur")); });
    worker.join();
    EXPECT_EQ(fromWorker, QString());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(CoreTest::traceMessages(QStringLiteral("Open_Prefs(compresseur)")).size(), 1);
    // The GUI thread still tells the user.
    EXPECT_EQ(Module1::Open_Prefs(QStringLiteral("compresseur")), QString());
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// Any text a user can type survives a save and a reload under every key,
// and the file stays well-formed XML.
TEST_F(PrefsStore, EveryTypedTextSurvivesUnderEveryKey) {
    TestSupport::ScriptedDialogs dialogs;
    const QStringList keys = Module1::PrefsKeys();
    for (const TestSupport::HostileText &hostile : TestSupport::hostileTexts()) {
        QList<QPair<QString, QString>> values;
        for (const QString &key : keys)
            values << qMakePair(key, hostile.text);
        QString why;
        ASSERT_TRUE(Module1::Write_Prefs(values, &why)) << hostile.name.toStdString() << ": " << why.toStdString();
        for (const QString &key : keys)
            ASSERT_EQ(Module1::Open_Prefs(key), hostile.text) << hostile.name.toStdString() << " under " << key.toStdString();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Files written before the escaped form read as they are: a backslash
// sequence in an unmarked element is text.
TEST_F(PrefsStore, AnUnmarkedElementKeepsItsBackslashes) {
    writeSetup("<Preferences><foldername_preview>C:\\u000b\\\\x</foldername_preview>"
               "<modulo escaped=\"True\">a\\u000bb\\\\c\\u00zz\\</modulo></Preferences>");
    EXPECT_EQ(Module1::Open_Prefs(QStringLiteral("foldername_preview")), QStringLiteral("C:\\u000b\\\\x"));
    // In a marked element, what the writer never makes is kept as it stands.
    EXPECT_EQ(Module1::Open_Prefs(QStringLiteral("modulo")), QStringLiteral("a\vb\\c\\u00zz\\"));
}

// A disk that fills while the file is written: the former file is kept whole
// and the reason is given.
TEST_F(PrefsStore, AFullDiskKeepsTheFormerFile) {
    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("compresseur"), QStringLiteral("1")}}));
    const QByteArray before = [] {
        QFile f(Module1::PrefsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QList<QPair<QString, QString>> values{{QStringLiteral("compresseur"), QStringLiteral("2")}};
    for (const QString &key : Module1::PrefsKeys())
        values << qMakePair(key, QString(300, QLatin1Char('v')));
    QString why;
    bool written = true;
    {
        TestSupport::FileSizeLimit full(2048);
        written = Module1::Write_Prefs(values, &why);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(why.isEmpty());
    QFile f(Module1::PrefsPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(Framework::SpecialFolder::Preferences())
                  .entryList(QStringList{QStringLiteral("Vantrelo.setup*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Vantrelo.setup")});
    EXPECT_EQ(CoreTest::traceMessages(QStringLiteral("Write_Prefs :: préférences non enregistrées")).size(), 1);
}

} // namespace
