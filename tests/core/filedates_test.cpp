/*
 * Checks how a clip's recording date is read from the side file lying next to it, and how that
 * date, or else the source's own, is passed on to an output file. The byte layout is tested first
 * on its own through ParseMoi, then the search for the side file through Get_moi, and last the
 * whole path through CopyTemps, which sets the dates and writes a trace line. The moi() helper
 * builds side files with any field out of range, since it checks nothing.
 */
#include "core/filedates.h"
#include "faketools.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "support/temphome.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

using TestSupport::TempHomeTest;

namespace {

// Side-file bytes: "V6", four bytes of anything, year, month, day, hour,
// minute and the milliseconds of the minute, big-endian.
QByteArray moi(int year, int month, int day, int hour, int minute, int ms, const char *mark = "V6") {
    QByteArray b(mark, 2);
    b += QByteArray::fromHex("DEADBEEF");
    // High byte first: 2010 is 0x07DA, written as 07 then DA. The milliseconds follow the same
    // order and must fit in 16 bits, which 60000 still does.
    b += char(year >> 8);
    b += char(year & 0xff);
    b += char(month);
    b += char(day);
    b += char(hour);
    b += char(minute);
    b += char(ms >> 8);
    b += char(ms & 0xff);
    return b;
}

TEST(SideFile, RecordingDatesAndTheFilesThatCountAsAbsent) {
    // EA5F is 59999 ms, so the seconds are 59 and the remaining 999 ms are dropped. The date
    // expected below therefore has whole seconds.
    const QByteArray example = QByteArray::fromHex("5636" "00000000" "07DA" "03" "0F" "0E" "1E" "EA5F");
    // Bytes after the first 14 are ignored, so a longer side file is still read.
    const auto date = Module1::ParseMoi(example + QByteArray(100, 'x'));
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, QDateTime(QDate(2010, 3, 15), QTime(14, 30, 59), Qt::LocalTime));
    EXPECT_EQ(Module1::ParseMoi(moi(2012, 12, 31, 23, 59, 0)),
              QDateTime(QDate(2012, 12, 31), QTime(23, 59, 0), Qt::LocalTime));

    // Apart from the empty one, each entry spoils a single thing in a good side file: the mark,
    // the length (13 bytes instead of 14), the month above and below its range, a day that
    // February lacks, the hour, the minute, and a full minute of milliseconds.
    const QByteArray absent[] = {
        moi(2010, 3, 15, 14, 30, 0, "V5"),
        example.left(13),
        QByteArray(),
        moi(2010, 13, 15, 14, 30, 0),
        moi(2010, 0, 15, 14, 30, 0),
        moi(2010, 2, 30, 14, 30, 0),
        moi(2010, 3, 15, 24, 30, 0),
        moi(2010, 3, 15, 14, 60, 0),
        moi(2010, 3, 15, 14, 30, 60000),
    };
    for (const QByteArray &bytes : absent)
        EXPECT_FALSE(Module1::ParseMoi(bytes).has_value()) << bytes.toHex().toStdString();
}

class FileDates : public TempHomeTest {
protected:
    QString camera() { return home().path(QStringLiteral("Caméra SD")); }
};

TEST_F(FileDates, SideFilesAreFoundBesideTheClipInEitherLetterCase) {
    const QString dir = camera();
    const QString clip = TestSupport::writeFile(dir + QStringLiteral("/MOV 001.MOD"), "clip");
    EXPECT_FALSE(Module1::Get_moi(Framework::ShellPath(clip)).has_value());
    TestSupport::writeFile(dir + QStringLiteral("/MOV 001.MOI"), moi(2009, 7, 14, 8, 5, 1500));
    // 1500 ms give second 1, not 2: the fraction is cut, not rounded.
    EXPECT_EQ(Module1::Get_moi(Framework::ShellPath(clip)), QDateTime(QDate(2009, 7, 14), QTime(8, 5, 1), Qt::LocalTime));
    // Both spellings now lie beside the clip with different dates, and the lower-case one must
    // win.
    TestSupport::writeFile(dir + QStringLiteral("/MOV 001.moi"), moi(2011, 1, 2, 3, 4, 5000));
    EXPECT_EQ(Module1::Get_moi(Framework::ShellPath(clip)), QDateTime(QDate(2011, 1, 2), QTime(3, 4, 5), Qt::LocalTime));

    // A name without extension has no side file, even where a bare ".moi" lies.
    const QString bare = TestSupport::writeFile(dir + QStringLiteral("/CLIP"), "clip");
    TestSupport::writeFile(dir + QStringLiteral("/.moi"), moi(2011, 1, 2, 3, 4, 5000));
    EXPECT_FALSE(Module1::Get_moi(Framework::ShellPath(bare)).has_value());
    // Unreadable or short side files count as absent.
    const QString other = TestSupport::writeFile(dir + QStringLiteral("/MOV002.MOD"), "clip");
    TestSupport::writeFile(dir + QStringLiteral("/MOV002.moi"), moi(2011, 1, 2, 3, 4, 5000).left(12));
    EXPECT_FALSE(Module1::Get_moi(Framework::ShellPath(other)).has_value());
    // A folder bearing the side file's name exists but has no bytes to read, so it too counts as
    // absent.
    QDir().mkpath(dir + QStringLiteral("/MOV003.moi"));
    EXPECT_FALSE(Module1::Get_moi(Framework::ShellPath(dir + QStringLiteral("/MOV003.MOD"))).has_value());
}

TEST_F(FileDates, CopyTempsGivesTheOutputTheSourcesDate) {
    const QString dir = camera();
    const QString clip = TestSupport::writeFile(dir + QStringLiteral("/MOV001.MOD"), "clip");
    // The output's name holds a blank and "$(x)", which a shell would expand if the path were not
    // quoted.
    const QString out = TestSupport::writeFile(home().path(QStringLiteral("Films/MOV001 $(x).mpg")), "out");

    // Without a side file: the source's own date.
    const QDateTime shot(QDate(2001, 6, 30), QTime(18, 45, 12), Qt::LocalTime);
    // The date is far in the past, so it cannot be mistaken for the moment when the files were
    // written.
    ASSERT_TRUE(Framework::SetCreationDate(clip, shot));
    Module1::CopyTemps(Framework::ShellPath(clip), Framework::ShellPath(out));
    EXPECT_EQ(QFileInfo(out).lastModified(), shot);
    EXPECT_EQ(Framework::CreationDate(out), shot);

    // With one: the recording date, and the trace line shows the date only.
    TestSupport::writeFile(dir + QStringLiteral("/MOV001.moi"), QByteArray::fromHex("5636" "00000000" "07DA" "03" "0F" "0E" "1E" "EA5F"));
    Module1::CopyTemps(Framework::ShellPath(clip), Framework::ShellPath(out));
    const QDateTime recorded(QDate(2010, 3, 15), QTime(14, 30, 59), Qt::LocalTime);
    EXPECT_EQ(QFileInfo(out).lastModified(), recorded);
    // The access time is set along with the modification time.
    EXPECT_EQ(QFileInfo(out).lastRead(), recorded);
    const QStringList traced = CoreTest::traceMessages();
    // One trace line for each copy so far; the second is the one with the recording date.
    ASSERT_EQ(traced.size(), 2);
    EXPECT_EQ(traced[1], Framework::ShellPath(clip) + QStringLiteral(" -> ") + Framework::ShellPath(out) +
                             QStringLiteral("(date creation : ") +
                             QLocale().toString(QDate(2010, 3, 15), QLocale::ShortFormat) + QLatin1Char(')'));

    // A source that names nothing changes nothing.
    Module1::CopyTemps(QStringLiteral("/nulle/part/clip.mod"), Framework::ShellPath(out));
    EXPECT_EQ(QFileInfo(out).lastModified(), recorded);
    // The count is still 2: a missing source leaves no trace line either.
    EXPECT_EQ(CoreTest::traceMessages().size(), 2);
}

} // namespace
