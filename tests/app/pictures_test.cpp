/*
 * Checks that a picture is read from the Resources folder on first use and then handed out again
 * by the same pointer, while a failed load is retried. The loaded pictures and the filesRead()
 * count outlive a single test, so counts are compared by difference.
 */
#include "app/pictures.h"
#include "framework/specialfolders.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(Pictures, TheTenPicturesLieInTheResourcesFolder) {
    const QDir res(Framework::SpecialFolder::Resources());
    for (const char *name : {"logo.jpg", "logo mask.jpg", "disque dvd 64x.png", "disque dvd 64x mask.png",
                             "quicktime.png", "bullet_toggle_minus.png", "bullet_toggle_plus.png",
                             "control_end.png", "control_start.png", "time.png"})
        EXPECT_GT(QFileInfo(res.filePath(QString::fromUtf8(name))).size(), 0) << name;
}

TEST(Pictures, LoadedOnceAndSharedWithMasksApplied) {
    // Whether or not an earlier test loaded it, once loaded the logo is never read again.
    const QPixmap *logo = Pictures::logo();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(136, 156));
    const int reads = Pictures::filesRead();
    EXPECT_EQ(Pictures::logo(), logo);
    EXPECT_EQ(Pictures::filesRead(), reads);

    const QPixmap *disc = Pictures::disquedvd64x();
    ASSERT_NE(disc, nullptr);
    const QImage img = disc->toImage();
    // Outside the disc the mask makes the picture transparent; its centre hole too.
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(img.pixel(32, 32)), 0);
    // This point lies 22 pixels above the hole tested at (32, 32), on the disc itself; any alpha
    // over 200 of 255 passes.
    EXPECT_GT(qAlpha(img.pixel(32, 10)), 200);

    for (auto accessor : {Pictures::quicktime, Pictures::bullet_toggle_minus, Pictures::bullet_toggle_plus,
                          Pictures::control_end, Pictures::control_start})
        EXPECT_NE(accessor(), nullptr);
}

TEST(Pictures, AMissingFileGivesNothingAndIsTriedAgain) {
    TestSupport::TempHome home;
    const QString fakeBin = home.path(QStringLiteral("bin/"));
    // The folder exists but is empty, so only the picture file is missing.
    QDir().mkpath(fakeBin + QStringLiteral("Resources"));
    Framework::SpecialFolder::OverrideExecutableFolder(fakeBin);
    // "time" is not loaded by the tests above.
    const int before = Pictures::filesRead();
    EXPECT_EQ(Pictures::time(), nullptr);
    EXPECT_EQ(Pictures::time(), nullptr);
    // A failed attempt counts as a read too; were the null result kept, the difference would be 1.
    EXPECT_EQ(Pictures::filesRead() - before, 2);
    QFile::copy(TestSupport::binDir() + QStringLiteral("/Resources/time.png"),
                fakeBin + QStringLiteral("Resources/time.png"));
    EXPECT_NE(Pictures::time(), nullptr);
    // The override would otherwise reach later tests in this process. The checks above are EXPECT,
    // not ASSERT, so a failure still gets here.
    Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir());
}
