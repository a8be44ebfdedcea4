/*
 * Checks how quick-model presets are read from profile.xml beside the executable, listed in a
 * popup by category and looked up by title. ProfileFolder swaps the executable's folder for one in
 * the test's temporary home, so the first three tests run on XML written here. The remaining tests
 * leave that folder alone and read the shipped presets: one checks the list as data, the other
 * converts a short clip with each preset and probes the result. The folder override is shared by
 * the whole process, which is why ProfileFolder puts it back when it goes out of scope.
 */
#include "core/profiles.h"
#include "core/tools.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "framework/specialfolders.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using TestSupport::TempHomeTest;

namespace {

// Points the executable's folder at a folder of the test's own with the given presets.
class ProfileFolder {
public:
    // A null array means that no profile.xml is written, which gives the missing-file case; the
    // folder is overridden either way.
    ProfileFolder(TestSupport::TempHome &home, const QByteArray &xml) {
        m_dir = home.path(QStringLiteral("bin/"));
        if (!xml.isNull())
            TestSupport::writeFile(m_dir + QStringLiteral("profile.xml"), xml);
        Framework::SpecialFolder::OverrideExecutableFolder(m_dir);
    }
    ~ProfileFolder() { Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir()); }

private:
    QString m_dir;
};

QByteArray preset(const char *type, const char *title, const char *params, const char *ext) {
    return QByteArray("<p><type>") + type + "</type><intitule>" + title + "</intitule><parametres>" + params +
           "</parametres><extension>" + ext + "</extension></p>\n";
}

QStringList items(const QComboBox &box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

// Spellings such as pal, Pal and PAL, or Un and un, test matching without regard to case. The
// entry without a title would show as a fourth video row if it were let through.
const QByteArray kPresets = "<?xml version=\"1.0\"?>\n<racine>\n" +
                            preset("video", "Un", "-c:v libx264", "mp4") + preset("pal", "Deux", "-target pal-dvd", "mpg") +
                            preset("Pal", "Trois", "-target pal-dv", "dv") + preset("video", "Quatre", " -b 1000k ", "mkv") +
                            preset("PAL", "Cinq", "-s 720x576", "avi") + preset("video", "un", "-second", "mov") +
                            "<p><type>video</type></p>\n" + // broken: no title
                            "<p><intitule>Six</intitule><parametres>-x</parametres></p>\n" + // broken: no extension
                            "</racine>\n";

} // namespace

class ProfilesTest : public TempHomeTest {};

TEST_F(ProfilesTest, QuickModelPopupListsACategoryInFileOrder) {
    ProfileFolder folder(home(), kPresets);
    QComboBox modele;
    struct Case { const char *category; QStringList titles; } cases[] = {
        {"video", {QStringLiteral("Un"), QStringLiteral("Quatre"), QStringLiteral("un")}},
        {"PAL", {QStringLiteral("Deux"), QStringLiteral("Trois"), QStringLiteral("Cinq")}},
        {"mobile", {}},
    };
    // One popup serves the three categories in turn, so each call must clear the rows of the last:
    // after the three PAL titles, mobile has to leave none.
    for (const auto &c : cases) {
        Module1::Open_Profile(&modele, QString::fromLatin1(c.category));
        EXPECT_EQ(items(modele), c.titles) << c.category;
        EXPECT_TRUE(modele.isEnabled()) << c.category;
        EXPECT_EQ(modele.currentIndex(), c.titles.isEmpty() ? -1 : 0) << c.category;
    }
    // A null category disables the popup, while an unknown one such as mobile leaves it enabled
    // but empty.
    Module1::Open_Profile(&modele, QString());
    EXPECT_FALSE(modele.isEnabled());
    EXPECT_EQ(modele.count(), 0);
}

TEST_F(ProfilesTest, FindProfileMatchesTitlesRegardlessOfCaseAndKeepsBlanks) {
    ProfileFolder folder(home(), kPresets);
    // A hit comes back as the options, a caret and the extension: UN finds Un and gives -c:v
    // libx264^mp4. A title that is not found gives an empty string.
    struct Case { const char *title; const char *result; } cases[] = {
        {"UN", "-c:v libx264^mp4"},      // the first of two equal titles wins
        {"trois", "-target pal-dv^dv"},
        {"Quatre", " -b 1000k ^mkv"},    // the options keep their blanks
        {"Six", ""},                     // a preset without extension counts as absent
        {"Inconnu", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Module1::find_profile(QString::fromUtf8(c.title)).toStdString(), c.result) << c.title;
}

TEST_F(ProfilesTest, MissingOrDamagedFileCountsAsNoPresets) {
    struct Case { const char *name; QByteArray xml; } cases[] = {
        {"missing", QByteArray()},
        {"malformed", "<racine><p><type>video</type><intitule>Un</intitule>"},
        {"not xml", "ceci n'est pas du XML"},
    };
    for (const auto &c : cases) {
        ProfileFolder folder(home(), c.xml);
        QComboBox modele;
        Module1::Open_Profile(&modele, QStringLiteral("video"));
        EXPECT_EQ(modele.count(), 0) << c.name;
        EXPECT_TRUE(modele.isEnabled()) << c.name;
        EXPECT_EQ(Module1::find_profile(QStringLiteral("Un")), QString()) << c.name;
        QFile::remove(home().path(QStringLiteral("bin/profile.xml")));
    }
}

// The presets Vantrelo ships are product data: each must exist in every
// category and name a container the main window offers.
TEST_F(ProfilesTest, ShippedPresetsCoverEveryCategory) {
    bool ok = false;
    const QList<Module1::ProfileEntry> presets = Module1::ReadProfiles(&ok);
    ASSERT_TRUE(ok);
    const QSet<QString> containers{"avi", "mod", "tod", "m2t", "mpg", "mp4", "mov", "flv", "dv", "wmv", "mkv"};
    QMap<QString, int> perCategory;
    QSet<QString> titles;
    for (const auto &p : presets) {
        ASSERT_EQ(p.names, (QStringList{"type", "intitule", "parametres", "extension"}));
        perCategory[p.value("type")]++;
        EXPECT_TRUE(containers.contains(p.value("extension"))) << p.value("intitule").toStdString();
        // find_profile joins options and extension with a caret, so one inside the options would
        // blur where the extension starts.
        EXPECT_FALSE(p.value("parametres").contains('^'));
        // Titles are compared in lower case because find_profile ignores case and takes the first
        // match; a second preset with the same title could not be reached by it.
        EXPECT_FALSE(titles.contains(p.value("intitule").toLower())) << "duplicate " << p.value("intitule").toStdString();
        titles << p.value("intitule").toLower();
    }
    for (const char *category : {"video", "pal", "ntsc", "audio", "iMovie", "Internet", "mobile"})
        EXPECT_GE(perCategory.value(QString::fromLatin1(category)), 4) << category;
}

// Every shipped preset really converts: one case each, so a failure names
// its preset and the cases spread over the cores.
class ShippedPreset : public TempHomeTest, public ::testing::WithParamInterface<int> {
public:
    // Read once and kept, so an index means the same preset in the range, the test name and the
    // test body, and references into the list stay valid.
    static const QList<Module1::ProfileEntry> &presets() {
        static const QList<Module1::ProfileEntry> all = Module1::ReadProfiles();
        return all;
    }
    // "07_H_264_MP4_haute_qualite"-like: the index, then the title's letters and digits.
    static std::string name(const ::testing::TestParamInfo<int> &info) {
        // Form KD splits an accented letter into its base letter and a combining mark. The mark
        // lies above 127 and is dropped below, so é becomes e; GoogleTest wants names of ASCII
        // letters, digits and underscores.
        QString title = presets().at(info.param).value("intitule").normalized(QString::NormalizationForm_KD);
        QString plain;
        for (const QChar c : title)
            if (c.unicode() < 128)
                plain += c.isLetterOrNumber() ? c : QLatin1Char('_');
        static const QRegularExpression runs(QStringLiteral("_+"));
        // A title such as H.264 / MP4 is H_264___MP4 at this point and becomes H_264_MP4.
        plain = plain.replace(runs, QStringLiteral("_"));
        while (plain.endsWith(QLatin1Char('_')))
            plain.chop(1);
        return QStringLiteral("%1_%2").arg(info.param, 2, 10, QLatin1Char('0')).arg(plain).toStdString();
    }
};

TEST_P(ShippedPreset, Converts) {
    const Module1::ProfileEntry &p = presets().at(GetParam());
    const QString clip = TestSupport::makeClip({.duration = 2.0, .audioStreams = 1});
    ASSERT_FALSE(clip.isEmpty());
    const QString ffmpeg = Module1::get_cmd_soft(QStringLiteral("ffmpeg"));
    // Without the adapter, get_cmd_soft gives back the bare name and the shell would run the
    // system's ffmpeg, so the test stops before measuring the wrong program.
    ASSERT_TRUE(ffmpeg.startsWith(TestSupport::binDir())) << "the adapter is not beside the executable";
    const QString title = p.value("intitule");
    const QString out = home().path(QStringLiteral("out/preset.") + p.value("extension"));
    // The command as the quick-model form builds it.
    const QString command = ffmpeg + QStringLiteral(" -y -i ") + Framework::QuoteForShell(clip) + QLatin1Char(' ') +
                            p.value("parametres") + QLatin1Char(' ') + Framework::QuoteForShell(out);
    int code = -1;
    const QString log = Framework::Shell::Run(command, &code);
    EXPECT_EQ(code, 0) << title.toStdString() << "\n" << log.right(800).toStdString();
    ASSERT_GT(QFileInfo(out).size(), 0) << title.toStdString();
    const auto info = TestSupport::probe(out);
    ASSERT_TRUE(info.ok) << title.toStdString();
    // -vn tells ffmpeg to leave out video, so such a preset must give a file with sound alone.
    const bool audioOnly = p.value("parametres").contains(QStringLiteral("-vn"));
    EXPECT_EQ(info.count(QStringLiteral("video")) > 0, !audioOnly) << title.toStdString();
    EXPECT_EQ(info.count(QStringLiteral("audio")), 1) << title.toStdString();
    EXPECT_NEAR(info.duration, 2.0, 0.25) << title.toStdString();
}

// GoogleTest evaluates the range when it registers the tests, so the preset list is read while no
// ProfileFolder is in force.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedPreset, ::testing::Range(0, int(ShippedPreset::presets().size())),
                         ShippedPreset::name);
