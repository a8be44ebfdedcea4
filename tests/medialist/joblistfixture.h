/*
 * Builds job list rows from fixed texts and gives tests a window to put them in. A RowSpec states
 * what matters to a test, MakeRow turns it into a complete row with no media file behind it, and
 * JobListTest adds that row to the list's model. The row's record is derived from the same summary
 * and stream lists the row carries, so the two agree. Tests that need real media import generated
 * clips instead, and TraceText lets them check what the program logged.
 */
#pragma once
// An opened main window whose job list tests fill with rows of known content.

#include "support/appfixture.h"
#include "support/importedrows.h"

#include "core/trace.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"

#include <QFile>
#include <QImage>

namespace JobListFixture {

// A summary of a source with one video and two audio streams, as mediainfo
// answers the four queries of an import.
inline QString FullSummary(const QString &profile = QStringLiteral("Base Media")) {
    // Fields are separated by "*" and the four answers by line ends, so their positions matter. A
    // null profile leaves its field empty but keeps its separator, and the later fields stay in
    // place.
    return QStringLiteral("MPEG-4*MPEG-4*") + profile
        + QStringLiteral("*isom*2 s*00:00:02.000*2000*1*2\n"
                         "*AVC*Advanced Video Codec*320*240*320 x 240*50*25.000*4:3*1.000*400 kb/s*25.000 FPS*Progressive*Progressive\n"
                         "*AAC*128 kb/s*44.1 kHz*1 channelAAC*128 kb/s*44.1 kHz*1 channel\n"
                         "*dar1.333*par1.000*framerate25.000\n");
}

inline QStringList VideoStreams(int count = 1) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("Stream#%1, ID=%2, Codec=avc1, Format=Advanced Video Codec, Dimension=320 x 240, "
                               "DAR=4:3, PAR=1.000, Débit binaire=400 kb/s,  Images/Sec.=25.000 FPS")
                    .arg(i)
                    .arg(i + 1);
    return list;
}

// IDs start at 11, apart from the video IDs from 1 and the subtitle's 21, so a test can tell an ID
// from an index: the third stream is Stream#2 with ID=13.
inline QStringList AudioStreams(int count = 2) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("Stream#%1, ID=%2, Codec=, Format=AAC, Debit=128 kb/s, Frequence=44.1 kHz, Canaux=1")
                    .arg(i)
                    .arg(i + 11);
    return list;
}

inline QStringList SubtitleStreams() {
    return {QStringLiteral("Stream#0, ID=21, Codec=UTF-8, Language=English (en)")};
}

struct RowSpec {
    QString name = QStringLiteral("clip");
    QString summary = FullSummary();
    int videos = 1;
    int audios = 2;
    bool subtitle = true;
    int thumbnailWidth = 84; // 0: no thumbnail
    QColor thumbnailColour = Qt::blue;
    QString source; // shell path; default /films/<name>.mp4
};

inline FileListRow MakeRow(const RowSpec &spec) {
    FileListRow r;
    r.SourcePath = spec.source.isEmpty() ? QStringLiteral("/films/") + spec.name + QStringLiteral(".mp4") : spec.source;
    r.DestinationPath = QStringLiteral("/sorties/") + spec.name + QStringLiteral(".avi");
    // At width 0 the row keeps a null image.
    if (spec.thumbnailWidth > 0) {
        r.Thumbnail = QImage(spec.thumbnailWidth, 64, QImage::Format_RGB32);
        r.Thumbnail.fill(spec.thumbnailColour);
    }
    r.MediaSummary = spec.summary;
    r.VideoStreams = VideoStreams(spec.videos);
    r.AudioStreams = AudioStreams(spec.audios);
    if (spec.subtitle)
        r.SubtitleStreams = SubtitleStreams();
    // The name is cut to eight characters and padded on the left with zeros: "b" gives
    // 0000000b-0000-... Names that share their first eight characters get the same GUID.
    r.RowGuid = QStringLiteral("%1-0000-0000-0000-000000000000").arg(spec.name.left(8), 8, QLatin1Char('0'));
    // Comes last because it reads the fields filled above. The three stream lists have one type,
    // so the compiler would not notice them swapped.
    r.Info = Module1::MakeInfofile(r.RowGuid, r.MediaSummary, r.AudioStreams, r.SubtitleStreams, r.VideoStreams);
    return r;
}

// Gives an empty text when the trace cannot be opened.
inline QString TraceText() {
    QFile f(Module1::TracePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace JobListFixture

class JobListTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        w = openWindow();
    }
    FileListModel *rows() { return w->ListBox1->Rows(); }
    JobListView *list() { return w->ListBox1; }
    int add(const JobListFixture::RowSpec &spec) { return rows()->AddRow(JobListFixture::MakeRow(spec)); }
    int add(const QString &name) {
        JobListFixture::RowSpec spec;
        spec.name = name;
        return add(spec);
    }
    // The rows' source names, in list order.
    QStringList names() {
        QStringList n;
        for (int i = 0; i < rows()->ListCount(); ++i)
            n << TestSupport::rowName(*rows(), i);
        return n;
    }
    // Short real clips, imported under the given names (".mp4" added) from
    // the test's "films" folder.
    void importClips(const QStringList &names, const TestSupport::ClipSpec &spec = SmallClip()) {
        const QString clip = TestSupport::makeClip(spec);
        for (const QString &name : names)
            TestSupport::importCopy(clip, home().path(QStringLiteral("films")), name + QStringLiteral(".mp4"));
    }
    // Static so that it can serve as the default argument of importClips.
    static TestSupport::ClipSpec SmallClip() {
        TestSupport::ClipSpec spec;
        spec.width = 160;
        spec.height = 120;
        spec.duration = 1;
        spec.name = QStringLiteral("joblist_small");
        return spec;
    }
    void select(std::initializer_list<int> which) {
        // Drops the previous selection first, so select({}) leaves no row selected.
        list()->SetListIndex(-1);
        for (int r : which)
            list()->SetSelected(r, true);
    }

    Window1 *w = nullptr;
};
