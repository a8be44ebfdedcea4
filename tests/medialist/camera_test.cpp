// Import from camera cards, laid out as folders that stand for mounted volumes.

#include "support/appfixture.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include "framework/quoting.h"
#include "medialist/cameraimport.h"
#include "medialist/import.h"
#include "medialist/importrun.h"
#include "medialist/joblistview.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

class CameraTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        w = openWindow();
        clip = TestSupport::makeClip();
        Module1::SetVolumeSource([this] { return volumes; });
    }
    void TearDown() override {
        Module1::SetVolumeSource(nullptr);
        AppTest::TearDown();
    }
    // A card (a folder) holding copies of the clip at the given paths.
    QString card(const QString &name, const QStringList &files, bool internal = false) {
        const QString root = home().path(QStringLiteral("volumes/") + name);
        QDir().mkpath(root);
        for (const QString &f : files) {
            QDir().mkpath(QFileInfo(root + QLatin1Char('/') + f).absolutePath());
            TestSupport::copyClipTo(clip, root + QLatin1Char('/') + f);
        }
        volumes << Module1::MountedVolume{root, QStringLiteral("/dev/fake"),
                                          internal ? QStringLiteral("internal") : QStringLiteral("vfat")};
        return root;
    }
    // The imported rows as paths relative to the volumes folder.
    QStringList imported() {
        QStringList names;
        const QString base = QDir(home().path(QStringLiteral("volumes"))).absolutePath() + QLatin1Char('/');
        for (int i = 0; i < w->ListBox1->Rows()->ListCount(); ++i)
            names << Framework::FromShellPath(w->ListBox1->Rows()->SourcePath(i)).remove(base);
        return names;
    }
    Window1 *w = nullptr;
    QString clip;
    QList<Module1::MountedVolume> volumes;
};

} // namespace

// Each card in turn, its folders in the fixed order, each folder's files the
// last listed first; the internal disk, a link to a folder and files of
// other kinds are left.
TEST_F(CameraTest, CardsGiveTheirRecordingsInTheirOrder) {
    card(QStringLiteral("disque"), {QStringLiteral("DCIM/100MEDIA/IMG_0001.MOV")}, true);
    const QString first = card(QStringLiteral("avchd"), {
                                                            QStringLiteral("PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"),
                                                            QStringLiteral("PRIVATE/AVCHD/BDMV/STREAM/00001.MTS"),
                                                            QStringLiteral("PRIVATE/AVCHD/BDMV/CLIPINF/00000.CPI"),
                                                        });
    card(QStringLiteral("sd"), {
                                   QStringLiteral("SD_VIDEO/PRG001/MOV001.MOD"),
                                   QStringLiteral("SD_VIDEO/PRG001/MOV002.MOD"),
                                   QStringLiteral("SD_VIDEO/PRG002/MOV001.TOD"),
                                   QStringLiteral("dcim/100CANON/B.mp4"),
                                   QStringLiteral("dcim/100CANON/A.MOV"),
                               });
    // A link back to another card's folder is not walked.
    ASSERT_TRUE(QFile::link(first + QStringLiteral("/PRIVATE"), home().path(QStringLiteral("volumes/sd/dcim/lien"))));
    // A folder named like a recording is no recording.
    QDir().mkpath(home().path(QStringLiteral("volumes/sd/dcim/100CANON/DOSSIER.MOV")));

    TestSupport::ScriptedDialogs dialogs;
    Module1::import_auto();
    Module1::ImportRun::WaitForEnd();
    EXPECT_EQ(imported(), QStringList({
                              QStringLiteral("avchd/PRIVATE/AVCHD/BDMV/STREAM/00001.MTS"),
                              QStringLiteral("avchd/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"),
                              QStringLiteral("sd/SD_VIDEO/PRG001/MOV002.MOD"),
                              QStringLiteral("sd/SD_VIDEO/PRG001/MOV001.MOD"),
                              QStringLiteral("sd/SD_VIDEO/PRG002/MOV001.TOD"),
                              QStringLiteral("sd/dcim/100CANON/B.mp4"),
                              QStringLiteral("sd/dcim/100CANON/A.MOV"),
                          }));
    EXPECT_FALSE(w->ProgressDVD->isVisible());
    // Both cards in one import: the bar counts every recording.
    EXPECT_EQ(w->ProgressDVD->maximum(), 7);
    EXPECT_EQ(w->ProgressDVD->value(), 7);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A card written on a Mac holds a "._" companion beside each recording (and
// one for a folder): none of them is counted or becomes a row.
TEST_F(CameraTest, MacCompanionFilesAreNoRecordings) {
    const QString root = card(QStringLiteral("mac"), {QStringLiteral("DCIM/100MEDIA/IMG_0001.MOV"),
                                                      QStringLiteral("PRIVATE/AVCHD/BDMV/STREAM/00000.MTS")});
    for (const char *junk : {"DCIM/100MEDIA/._IMG_0001.MOV", "DCIM/._100MEDIA", "PRIVATE/AVCHD/BDMV/STREAM/._00000.MTS"}) {
        QFile f(root + QLatin1Char('/') + QLatin1String(junk));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x05'));
    }
    Module1::import_auto();
    Module1::ImportRun::WaitForEnd();
    EXPECT_EQ(imported(), QStringList({QStringLiteral("mac/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"),
                                       QStringLiteral("mac/DCIM/100MEDIA/IMG_0001.MOV")}));
    EXPECT_EQ(w->ProgressDVD->maximum(), 2);
    EXPECT_EQ(w->ProgressDVD->value(), 2);
}

// A card with the folders but nothing to take: no row, no bar, no message.
TEST_F(CameraTest, CardWithoutRecordingsAddsNothing) {
    card(QStringLiteral("vide"), {QStringLiteral("DCIM/100CANON/IMG_0001.JPG")});
    TestSupport::ScriptedDialogs dialogs;
    w->ProgressDVD->setMaximum(42);
    Module1::import_auto();
    Module1::ImportRun::WaitForEnd();
    EXPECT_TRUE(imported().isEmpty());
    EXPECT_EQ(w->ProgressDVD->maximum(), 42);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(CameraRules, ExtensionAndVolumeKind) {
    EXPECT_TRUE(Module1::MatchesCameraExtension(QStringLiteral("00001.mts"), QStringLiteral("MTS")));
    EXPECT_TRUE(Module1::MatchesCameraExtension(QStringLiteral("a.mts.bak"), QStringLiteral("MTS")));
    EXPECT_TRUE(Module1::MatchesCameraExtension(QStringLiteral("a.model"), QStringLiteral("MOD")));
    EXPECT_FALSE(Module1::MatchesCameraExtension(QStringLiteral("MTS"), QStringLiteral("MTS")));

    // Real volumes: the root file system is no camera card; a network share is kind 3.
    bool ejectable = true;
    EXPECT_EQ(Module1::GetVolumeType({QStringLiteral("/"), QStringLiteral("/dev/nonexistent"), QStringLiteral("ext4")},
                                     ejectable),
              1);
    EXPECT_FALSE(ejectable);
    EXPECT_EQ(Module1::GetVolumeType({QStringLiteral("/mnt/x"), QStringLiteral("srv:/x"), QStringLiteral("nfs4")}, ejectable),
              3);
    EXPECT_FALSE(ejectable);
    EXPECT_EQ(Module1::GetVolumeType({QStringLiteral("/media/me/CARD"), QStringLiteral("/dev/sdz1"), QStringLiteral("vfat")},
                                     ejectable),
              2);
    EXPECT_TRUE(ejectable);
    EXPECT_EQ(Module1::GetVolumeType({}, ejectable), 0);
    EXPECT_FALSE(ejectable);
}
