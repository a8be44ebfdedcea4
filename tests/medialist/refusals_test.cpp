// What an import passes over is named in one message at its end, with the
// reason of each file; pictures too big to show are refused from their
// probed size before anything decodes one, at import and in the windows of a row.

#include "support/appfixture.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include "core/prefs.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "medialist/import.h"
#include "medialist/joblistview.h"
#include "medialist/rowwindows.h"
#include "qtkit/movie.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A PNG whose header says 16000 x 16000 pixels: a few hundred bytes that
// would decode to 256 MB and take seconds.
QByteArray hugePng() {
    auto crc = [](const QByteArray &bytes) {
        quint32 c = 0xffffffffu;
        for (const char b : bytes) {
            c ^= quint8(b);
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
    const QByteArray rows = qCompress(QByteArray(64 * 16001, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", rows) + chunk("IEND", QByteArray());
}

const QString kHugeReason = QStringLiteral("images de 16000 × 16000 pixels : plus de 8192 pixels de côté");

class RefusalTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        w = openWindow();
        rows = w->ListBox1->Rows();
        w->CheckBox1->setChecked(true);
        dir = home().path(QStringLiteral("imports/"));
        QDir().mkpath(dir);
    }
    Window1 *w = nullptr;
    FileListModel *rows = nullptr;
    QString dir;
};

TEST_F(RefusalTest, ADropNamesEveryFilePassedOverInOneMessage) {
    const QString clip = TestSupport::makeClip();
    const QString empty = TestSupport::writeFile(dir + QStringLiteral("vide.mov"), QByteArray());
    const QString locked = TestSupport::copyClipTo(clip, dir + QStringLiteral("privé.mp4"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    const QString huge = TestSupport::writeFile(dir + QStringLiteral("énorme.mov"), hugePng());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(empty), QUrl::fromLocalFile(clip), QUrl::fromLocalFile(locked), QUrl::fromLocalFile(huge),
                  QUrl::fromLocalFile(dir + QStringLiteral("parti.mp4"))});
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    TestSupport::ScriptedDialogs dialogs;
    QElapsedTimer timer;
    timer.start();
    w->Event_DropObject(&drop);
    // The huge picture costs no decoding (seconds when it did).
    EXPECT_LT(timer.elapsed(), 5000);
    const bool root = ::geteuid() == 0;  // root reads any file
    ASSERT_EQ(rows->ListCount(), root ? 2 : 1);
    EXPECT_EQ(rows->SourcePath(0), Framework::ShellPath(clip));
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("Ces %1 fichiers n'ont pas été importés :\n").arg(root ? 3 : 4) +
                          QStringLiteral("« vide.mov » : fichier vide\n") +
                          (root ? QString() : QStringLiteral("« privé.mp4 » : illisible (permission refusée)\n")) +
                          QStringLiteral("« énorme.mov » : ") + kHugeReason + QStringLiteral("\n") +
                          QStringLiteral("« parti.mp4 » : introuvable")});
    EXPECT_TRUE(w->ListBox1->isEnabled());

    // Nothing passed over: no message; one file: said so.
    dialogs.messages.clear();
    w->Event_DropObject(&drop);
    mime.setUrls({QUrl::fromLocalFile(clip)});
    QDropEvent good(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    w->Event_DropObject(&good);
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(Module1::ImportReport::Message({{QStringLiteral("a.mov"), QStringLiteral("fichier vide")}}),
              QStringLiteral("Ce fichier n'a pas été importé :\n« a.mov » : fichier vide"));
}

// Quick opening probes no movie, yet the size is refused all the same.
TEST_F(RefusalTest, AQuickImportRefusesHugePicturesToo) {
    const QString huge = TestSupport::writeFile(dir + QStringLiteral("énorme.mov"), hugePng());
    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("FastOpen"), QStringLiteral("True")}}));
    TestSupport::ScriptedDialogs dialogs;
    {
        Module1::ImportReport report;
        Module1::Import_videofile(huge);
    }
    EXPECT_EQ(rows->ListCount(), 0);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(kHugeReason)) << dialogs.messages[0].toStdString();
}

// A row whose source became a huge picture after its import: its windows
// refuse it at once, with the reason, instead of decoding it twice.
TEST_F(RefusalTest, TheRowWindowsRefuseAHugePictureWithTheReason) {
    const QString source = TestSupport::copyClipTo(TestSupport::makeClip(), dir + QStringLiteral("remplacé.mov"));
    Module1::Import_videofile(source);
    ASSERT_EQ(rows->ListCount(), 1);
    TestSupport::writeFile(source, hugePng());
    w->ListBox1->SetListIndex(0);
    for (auto show : {&Module1::ShowPreviewWindow, &Module1::ShowCutWindow}) {
        TestSupport::ScriptedDialogs dialogs;
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(show(w->ListBox1));
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("« remplacé.mov » ne peut pas être affiché : ") + kHugeReason +
                                                QLatin1Char('.')});
    }
    // Ordinary movies pass; the size is read from what the file says.
    EXPECT_TRUE(QtKit::PictureSizeRefusal(TestSupport::makeClip()).isEmpty());
    EXPECT_TRUE(QtKit::PictureSizeRefusal(dir + QStringLiteral("absent.mov")).isEmpty());
    EXPECT_EQ(QtKit::PictureSizeRefusal(source), kHugeReason);
}

} // namespace
