// The codec list that the opening asks ffmpeg for: the window does not wait
// for it, fills its codec popup when it comes, and whatever needs it before
// then (closing, a job) waits for it within a time limit.

#include "openedwindow.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include "medialist/import.h"
#include "medialist/joblistview.h"
#include "preview/previewbatch.h"

#include "core/settings.h"
#include "core/tools.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The build's program folder with an ffmpeg that waits before it hands over
// to the real adapter (or for ever, with a negative delay).
class SlowFfmpeg {
public:
    explicit SlowFfmpeg(double delaySeconds) : m_dir(QDir::tempPath() + QStringLiteral("/slow prog-XXXXXX")) {
        const QDir bin(TestSupport::binDir());
        for (const QString &entry : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (entry != QLatin1String("ffmpeg"))
                QFile::link(bin.filePath(entry), m_dir.filePath(entry));
        const QByteArray wait = delaySeconds < 0 ? QByteArray("exec sleep 600\n")
                                                 : "sleep " + QByteArray::number(delaySeconds) + "\n";
        const QString script = m_dir.filePath(QStringLiteral("ffmpeg"));
        TestSupport::writeFile(script, "#!/bin/sh\n" + wait + "exec " +
                                           Framework::QuoteForShell(bin.filePath(QStringLiteral("ffmpeg"))).toUtf8() +
                                           " \"$@\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Framework::SpecialFolder::OverrideExecutableFolder(m_dir.path());
    }
    ~SlowFfmpeg() { Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir()); }

private:
    QTemporaryDir m_dir;
};

QStringList rows(const QComboBox *popup) {
    QStringList out;
    for (int i = 0; i < popup->count(); ++i)
        out << popup->itemText(i);
    return out;
}

class CodecListTest : public OpenedWindowTest {
protected:
    // The window as start-up opens it, without waiting for the list.
    Window1 *openWithoutWaiting(qint64 *openMs = nullptr) {
        App()->Event_Open();
        QElapsedTimer clock;
        clock.start();
        auto *w = new Window1;
        w->Open();
        if (openMs)
            *openMs = clock.elapsed();
        return w;
    }
};

} // namespace

// The opening returns while ffmpeg is still thinking; the popup is filled,
// and the built-in choices made, when the answer comes.
TEST_F(CodecListTest, TheWindowOpensBeforeFfmpegAnswersAndFillsThePopupThen) {
    SlowFfmpeg slow(1.5);
    qint64 openMs = 0;
    Window1 *w = openWithoutWaiting(&openMs);
    EXPECT_LT(openMs, 1200);
    EXPECT_EQ(rows(w->Codec_video), QStringList{QStringLiteral("Automatique")});
    EXPECT_FALSE(w->Codec_video->isEnabled());
    EXPECT_TRUE(w->CodecListPending());

    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->CodecListPending(); }, 15000));
    EXPECT_TRUE(w->Codec_video->isEnabled());
    const QStringList codecs = rows(w->Codec_video);
    for (const char *name : {"MPEG-2", "H.264", "x264", "MPEG-4", "Apple ProRes"})
        EXPECT_TRUE(codecs.contains(QString::fromUtf8(name))) << name;
    // A first start: the built-in automatic choices, and their container.
    EXPECT_EQ(w->Codec_video->currentText(), QStringLiteral("MPEG-4"));
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MOV"));
    EXPECT_EQ(w->Codec_audio->currentText(), QStringLiteral("AAC"));
}

// Closing before the answer waits for it, so the codec chosen last time is
// saved by its true row, not as "Automatique".
TEST_F(CodecListTest, ClosingBeforeTheAnswerKeepsTheCodecOfTheLastClose) {
    TestSupport::ScriptedDialogs script;
    int x264 = -1;
    {
        // A first run saves x264 as the chosen codec.
        Window1 *w = openWindow();
        x264 = w->Codec_video->findText(QStringLiteral("x264"));
        ASSERT_GT(x264, 0);
        w->Codec_video->setCurrentIndex(x264);
        ASSERT_TRUE(Module1::Save_ALLSETTINGS());
        delete w;
    }
    SlowFfmpeg slow(1);
    Window1 *w = openWithoutWaiting();
    ASSERT_TRUE(w->CodecListPending());
    w->Event_Close();
    EXPECT_FALSE(w->CodecListPending());
    EXPECT_EQ(Module1::Open_PrefsSettings(QStringLiteral("Default_Codec_video")), QString::number(x264));
    EXPECT_TRUE(script.messages.isEmpty());
}

// An ffmpeg that never answers: a job's wait gives up at its limit, the
// popup offers "Automatique" alone and works, and the hung run is ended.
TEST_F(CodecListTest, AnFfmpegThatNeverAnswersIsGivenUp) {
    SlowFfmpeg hung(-1);
    Window1 *w = openWithoutWaiting();
    ASSERT_TRUE(w->CodecListPending());
    QElapsedTimer clock;
    clock.start();
    w->WaitForCodecList(500);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(w->CodecListPending());
    EXPECT_EQ(rows(w->Codec_video), QStringList{QStringLiteral("Automatique")});
    EXPECT_TRUE(w->Codec_video->isEnabled());
    // Nothing is kept from a run that did not answer: the next ask runs ffmpeg again.
    EXPECT_FALSE(Module1::KeptCodecsReport(Module1::CodecsQueryNow()).has_value());
}

// A category chosen while the list comes stands: the list does not put the
// last close's manual choices back over it.
TEST_F(CodecListTest, ACategoryChosenMeanwhileStands) {
    SlowFfmpeg slow(1);
    Window1 *w = openWithoutWaiting();
    ASSERT_TRUE(w->CodecListPending());
    w->Categorie->setCurrentIndex(2); // "Video PAL"
    const QString container = w->Extension->currentText();
    const QString model = w->Modele->currentText();
    w->WaitForCodecList();
    EXPECT_GT(w->Codec_video->count(), 1);
    EXPECT_EQ(w->Codec_video->currentIndex(), 0);
    EXPECT_EQ(w->Categorie->currentIndex(), 2);
    EXPECT_EQ(w->Modele->currentText(), model);
    EXPECT_EQ(w->Extension->currentText(), container);
    EXPECT_EQ(w->Codec_audio->currentIndex(), 0);
}

// A device preset stored on the H.264 tab decides the container, as the
// opening restores it after the codec choices: the list coming later does
// not put the codec's container back over it.
TEST_F(CodecListTest, AStoredDevicePresetKeepsItsContainer) {
    TestSupport::ScriptedDialogs script;
    {
        Window1 *w = openWindow();
        w->x264_device->setCurrentIndex(w->x264_device->findText(QStringLiteral("Matroska")));
        ASSERT_EQ(w->Extension->currentText(), QStringLiteral("MKV"));
        ASSERT_TRUE(Module1::Save_ALLSETTINGS());
        delete w;
    }
    SlowFfmpeg slow(1);
    Window1 *w = openWithoutWaiting();
    ASSERT_TRUE(w->CodecListPending());
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MKV"));
    w->WaitForCodecList();
    EXPECT_GT(w->Codec_video->count(), 1);
    EXPECT_EQ(w->x264_device->currentText(), QStringLiteral("Matroska"));
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MKV"));
}

// The list coming while previews are made (every control off) enables the
// popup when the batch ends, not before and not never.
TEST_F(CodecListTest, TheListComingDuringAPreviewBatchEnablesThePopupAtItsEnd) {
    TestSupport::ScriptedDialogs script;
    const QString clip = TestSupport::makeClip();
    SlowFfmpeg slow(2);
    Window1 *w = openWithoutWaiting();
    {
        Module1::ImportReport report;
        Module1::Import_videofile(clip);
    }
    ASSERT_EQ(w->ListBox1->Rows()->ListCount(), 1);
    ASSERT_TRUE(w->CodecListPending()) << "the list came before the batch";
    bool offDuring = true;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!w->CodecListPending() && w->ListBox1->isEnabled() == false)
            offDuring = offDuring && !w->Codec_video->isEnabled();
    });
    watch.start(20);
    Module1::MakePreviews(false);
    watch.stop();
    EXPECT_FALSE(w->CodecListPending()) << "the list came after the batch";
    EXPECT_TRUE(offDuring);
    EXPECT_GT(w->Codec_video->count(), 1);
    EXPECT_TRUE(w->Codec_video->isEnabled());
    EXPECT_TRUE(w->ListBox1->isEnabled());
}
