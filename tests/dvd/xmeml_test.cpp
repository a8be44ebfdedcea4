// The xmeml export of the ticked rows, read back with QXmlStreamReader.

#include "toolcommands_rig.h"

#include "app/vantrelo.h"
#include "core/tools.h"
#include "dvd/xmeml.h"
#include "framework/quoting.h"
#include "medialist/filelistmodel.h"
#include "support/dialogs.h"
#include "support/hostile.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>

using namespace Module1;

namespace {

// An element as read back: its name, attributes, text (only when it holds
// no element) and children.
struct XmemlNode {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    QList<XmemlNode> children;
    bool textNode = false; // held characters

    // Keeps document order and repeats, so comparing the result with a list checks the order and
    // number of the children as well as their names.
    QStringList childNames() const {
        QStringList names;
        for (const XmemlNode &c : children)
            names << c.name;
        return names;
    }
    // Follows a path of child names separated by "/". A step may end in "#n", counted from 0 among
    // children of that name: "track/clipitem#2" is the third clipitem, and no "#" means the first.
    // The result is a reference into this tree, so the root must outlive it.
    const XmemlNode &at(const QString &path) const {
        const XmemlNode *node = this;
        for (const QString &step : path.split(QLatin1Char('/'))) {
            const QStringList parts = step.split(QLatin1Char('#'));
            const int wanted = parts.size() > 1 ? parts[1].toInt() : 0;
            int seen = 0;
            const XmemlNode *next = nullptr;
            // The name is tested first, so "seen" counts matching children only. With children
            // "name, clipitem, clipitem" and a wanted index of 1, the first clipitem raises it to
            // 1 and the second is taken.
            for (const XmemlNode &c : node->children)
                if (c.name == parts[0] && seen++ == wanted) {
                    next = &c;
                    break;
                }
            // Static, so that the reference stays valid after the return. A path that leads
            // nowhere thus reads as empty text and no children; a check for emptiness proves
            // nothing unless the element's presence is checked too.
            static const XmemlNode none;
            if (!next)
                return none;
            node = next;
        }
        return *node;
    }
};

// The document element, or an empty node (and a failure) when the file is
// not well-formed.
XmemlNode readXmeml(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    // The bottom entry is a placeholder that receives the document element; above it stand the
    // elements still open, the innermost last.
    QList<XmemlNode> stack{XmemlNode()};
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            XmemlNode n;
            n.name = xml.name().toString();
            n.attributes = xml.attributes();
            stack << n;
            break;
        }
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several pieces, so they are appended.
            stack.last().text += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            // An element joins its parent's children only once it is closed, when its own children
            // are complete.
            XmemlNode done = stack.takeLast();
            // The writer's indentation between elements is no text.
            if (!done.children.isEmpty())
                done.text.clear();
            stack.last().children << done;
            break;
        }
        default:
            break;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // An error inside the document ends the loop before the root is closed, so the placeholder has
    // no child and an empty node is returned.
    return stack.first().children.isEmpty() ? XmemlNode() : stack.first().children.first();
}

// The exact order of children in a clip item and in its file element; an added, absent or moved
// one fails the comparison.
const QStringList kClipItem = {"file", "name", "duration", "start", "end", "in", "out", "rate"};
const QStringList kFile = {"pathurl", "duration", "name", "rate", "media"};

class XmemlTest : public ToolCommandsRig {
protected:
    // Checks everything around the clip items: a version 5 root and one sequence at timebase 25
    // with a single video track. The sequence's timebase does not depend on the clips' rates. The
    // assertion on the attributes leaves only this helper, not the calling test.
    void expectSkeleton(const XmemlNode &root, int clips) {
        EXPECT_EQ(root.name, QStringLiteral("xmeml"));
        ASSERT_EQ(root.attributes.size(), 1);
        EXPECT_EQ(root.attributes.value(QStringLiteral("version")), QStringLiteral("5"));
        EXPECT_EQ(root.childNames(), QStringList{"sequence"});
        const XmemlNode &seq = root.at(QStringLiteral("sequence"));
        EXPECT_EQ(seq.childNames(), (QStringList{"name", "rate", "media"}));
        EXPECT_EQ(seq.at(QStringLiteral("name")).text, QStringLiteral("Test de sequence"));
        EXPECT_EQ(seq.at(QStringLiteral("rate")).childNames(), QStringList{"timebase"});
        EXPECT_EQ(seq.at(QStringLiteral("rate/timebase")).text, QStringLiteral("25"));
        EXPECT_EQ(seq.at(QStringLiteral("media")).childNames(), QStringList{"video"});
        EXPECT_EQ(seq.at(QStringLiteral("media/video")).childNames(), QStringList{"track"});
        const XmemlNode &track = seq.at(QStringLiteral("media/video/track"));
        // Builds a list of that many equal names; with 0 clips the track must be present but
        // empty.
        EXPECT_EQ(track.childNames(), QStringList(clips, QStringLiteral("clipitem")));
    }
};

} // namespace

// Six rows of various rates are exported, one of them unticked, and each clip item is compared
// with its row and with a probe of its source.
TEST_F(XmemlTest, TickedRowsInListOrderWithTheirOwnRatesAndFrameCounts) {
    TestSupport::ScriptedDialogs dialogs;
    struct Row {
        QString name;
        QString rate;
        bool ticked;
        QString timebase;
        QString ntsc; // an NTSC rate counts on the whole timebase, flagged
    };
    // 30000/1001 is about 29.97 and exports as timebase 30 with the flag "TRUE"; a true 30 has the
    // same timebase and differs by the flag alone. The first name holds a blank, "#", "%", "&" and
    // an accent, which XML and file addresses each have to encode in their own way.
    const QList<Row> table = {
        {QStringLiteral("mon clip #1 100% & été.mov"), QStringLiteral("25"), true, QStringLiteral("25"), QStringLiteral("FALSE")},
        {QStringLiteral("non coché.mov"), QStringLiteral("25"), false, QString(), QString()},
        {QStringLiteral("ntsc.mov"), QStringLiteral("30000/1001"), true, QStringLiteral("30"), QStringLiteral("TRUE")},
        {QStringLiteral("a\"$(touch pwned)`b.mov"), QStringLiteral("24000/1001"), true, QStringLiteral("24"), QStringLiteral("TRUE")},
        {QStringLiteral("rapide.mov"), QStringLiteral("60000/1001"), true, QStringLiteral("60"), QStringLiteral("TRUE")},
        {QStringLiteral("trente.mov"), QStringLiteral("30"), true, QStringLiteral("30"), QStringLiteral("FALSE")},
    };
    // Holds the sources of the ticked rows alone, so its index is also that of the clip item.
    QStringList ticked;
    for (const Row &r : table) {
        TestSupport::ClipSpec s;
        s.width = 160;
        s.height = 120;
        s.duration = 1;
        s.rate = r.rate;
        s.container = QStringLiteral("mov");
        const QString src = source(r.name, TestSupport::makeClip(s));
        addRow(src, out + QStringLiteral("/x.mp4"), r.ticked);
        if (r.ticked)
            ticked << src;
    }

    // Goes through the application's menu action, while the tests below call the export directly.
    ASSERT_TRUE(App()->_OutilsExporterXML_Action());

    const XmemlNode root = readXmeml(XmemlPath());
    expectSkeleton(root, 5);
    int clip = 0;
    for (const Row &r : table) {
        if (!r.ticked)
            continue;
        SCOPED_TRACE(r.name.toStdString());
        const QString src = ticked.at(clip);
        // The counter moves on for ticked rows only: "ntsc.mov", third in the table, is
        // clipitem#1. The source above is read before the increment.
        const XmemlNode &item = root.at(QStringLiteral("sequence/media/video/track/clipitem#%1").arg(clip++));
        EXPECT_EQ(item.childNames(), kClipItem);
        const XmemlNode &file = item.at(QStringLiteral("file"));
        EXPECT_EQ(file.childNames(), kFile);
        // The id is the shell-escaped form of the path, unlike the address and the names, which
        // give back the plain one.
        EXPECT_EQ(file.attributes.value(QStringLiteral("id")), Framework::ShellPath(src));
        // The address leads back to the very file.
        const QString url = file.at(QStringLiteral("pathurl")).text;
        EXPECT_TRUE(url.startsWith(QStringLiteral("file:///")));
        // A bare "#" would start a fragment and cut the path there, so it must be percent-encoded
        // like the blank and the quote.
        EXPECT_FALSE(url.contains(QLatin1Char(' ')) || url.contains(QLatin1Char('#')) || url.contains(QLatin1Char('"')));
        EXPECT_EQ(QUrl(url).toLocalFile(), src);
        EXPECT_EQ(file.at(QStringLiteral("name")).text, r.name);
        EXPECT_EQ(item.at(QStringLiteral("name")).text, r.name);
        // The frame count alone, without mediainfo's line end.
        const QString frames = QString::number(TestSupport::probe(src, true).frames);
        // One count stands in three places, as the clip runs from frame 0 to the whole length of
        // its file.
        for (const char *path : {"file/duration", "duration", "out"})
            EXPECT_EQ(item.at(QString::fromLatin1(path)).text, frames) << path;
        for (const XmemlNode *owner : {&file, &item}) {
            EXPECT_EQ(owner->at(QStringLiteral("rate")).childNames(), (QStringList{"timebase", "ntsc"}));
            EXPECT_EQ(owner->at(QStringLiteral("rate/timebase")).text, r.timebase);
            EXPECT_EQ(owner->at(QStringLiteral("rate/ntsc")).text, r.ntsc);
        }
        EXPECT_EQ(file.at(QStringLiteral("media")).childNames(), (QStringList{"video", "audio"}));
        // A path that is not found would pass these two checks as well; the comparison of child
        // names just above is what proves the element is there.
        EXPECT_TRUE(file.at(QStringLiteral("media/video")).children.isEmpty());
        EXPECT_TRUE(file.at(QStringLiteral("media/video")).text.isEmpty());
        // Start and end are the same fixed values for all clips, not positions added up along the
        // track.
        EXPECT_EQ(item.at(QStringLiteral("start")).text, QStringLiteral("0"));
        EXPECT_EQ(item.at(QStringLiteral("end")).text, QStringLiteral("-1"));
        EXPECT_EQ(item.at(QStringLiteral("in")).text, QStringLiteral("0"));
    }
    EXPECT_TRUE(pwned().isEmpty()) << pwned().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(XmemlTest, AnEmptyListGivesTheSkeletonAndAMissingSourceKeepsItsClip) {
    TestSupport::ScriptedDialogs dialogs;
    Module1::Make_XMLIFF();
    // Nothing has been added to the list yet, so the track holds no clip item.
    expectSkeleton(readXmeml(XmemlPath()), 0);

    // A source gone since its import, listed twice: two whole clip items,
    // with nothing known of their frames.
    const QString gone = home().path(QStringLiteral("sources/parti.mov"));
    addRow(source(QStringLiteral("parti.mov"), clip(QStringLiteral("mov"))), out + QStringLiteral("/x.mp4"));
    // Adds the first row again; the export is expected to keep both and not merge them.
    rows->AddRow(rows->Row(0));
    // Removed after the rows were added, so the list still names a file that the export can no
    // longer read.
    ASSERT_TRUE(QFile::remove(gone));
    Module1::Make_XMLIFF();
    const XmemlNode root = readXmeml(XmemlPath());
    expectSkeleton(root, 2);
    for (int i = 0; i < 2; ++i) {
        const XmemlNode &item = root.at(QStringLiteral("sequence/media/video/track/clipitem#%1").arg(i));
        EXPECT_EQ(item.childNames(), kClipItem);
        EXPECT_EQ(item.at(QStringLiteral("file")).attributes.value(QStringLiteral("id")), Framework::ShellPath(gone));
        EXPECT_EQ(QUrl(item.at(QStringLiteral("file/pathurl")).text).toLocalFile(), gone);
        EXPECT_EQ(item.at(QStringLiteral("name")).text, QStringLiteral("parti.mov"));
        // The element exists, as the child names above show, but is empty: an unknown frame count
        // is left blank, while an unknown rate becomes "0".
        EXPECT_EQ(item.at(QStringLiteral("out")).text, QString());
        EXPECT_EQ(item.at(QStringLiteral("rate/timebase")).text, QStringLiteral("0"));
    }
    // An unreadable source is no reason for a message.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(XmemlTest, AFailedSaveLeavesTheEarlierExport) {
    TestSupport::ScriptedDialogs dialogs;
    TestSupport::writeFile(XmemlPath(), "<xmeml version=\"5\"/>\n");
    // The clip is made before the size limit applies, since writing it would otherwise fail as
    // well.
    addRow(source(QStringLiteral("clip.mov"), clip(QStringLiteral("mov"))), out + QStringLiteral("/x.mp4"));
    {
        // The limit lasts for this block only and is lifted before the results are read. The
        // earlier export, 21 bytes long, would fit within it.
        TestSupport::FileSizeLimit full(64); // the new document does not fit
        Module1::Make_XMLIFF();
    }
    EXPECT_EQ(TestSupport::readFile(XmemlPath()), QByteArray("<xmeml version=\"5\"/>\n"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Impossible d'enregistrer l'export XML ")));
    // No half-written file beside it.
    EXPECT_EQ(QDir(QFileInfo(XmemlPath()).path()).entryList({QStringLiteral("Vantrelo.xml*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Vantrelo.xml")});
}

// Needs no window or files: both functions turn a text answer into a value.
TEST(XmemlRate, FrameRateAnswersBecomeWholeNumbers) {
    // Line ends before or after the number are ignored, halves round up, so 12.500 gives 13, and a
    // text that is no number gives "0".
    const QList<QPair<QString, QString>> table = {
        {QStringLiteral("25.000\n"), QStringLiteral("25")}, {QStringLiteral("29.970\r\n"), QStringLiteral("30")},
        {QStringLiteral("23.976"), QStringLiteral("24")},   {QStringLiteral("12.500"), QStringLiteral("13")},
        {QString(), QStringLiteral("0")},                   {QStringLiteral("variable"), QStringLiteral("0")},
        {QStringLiteral("\r59.940"), QStringLiteral("60")},
    };
    for (const auto &[answer, whole] : table)
        EXPECT_EQ(WholeFrameRate(answer), whole) << answer.toStdString();
    // Only the whole rates times 1000/1001 are NTSC ones.
    for (const char *ntsc : {"29.970", "23.976\r\n", "59.940", "47.952", "119.880"})
        EXPECT_TRUE(NtscFrameRate(QLatin1String(ntsc))) << ntsc;
    // Being off a whole rate is not enough, as 12.500 shows, and 29.000 is no NTSC rate although
    // it lies near 29.970. An empty or wordy answer counts as plain.
    for (const char *plain : {"25.000", "30.000", "24.000", "12.500", "50.000", "29.000", "", "variable"})
        EXPECT_FALSE(NtscFrameRate(QLatin1String(plain))) << plain;
}
