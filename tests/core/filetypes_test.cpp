/*
 * Checks the table of the three video types and the matching of file names against it. Each test
 * calls _Initialize first, so neither depends on the other having run. TypeOf, Matches and
 * DialogFilter are all checked against the extensions held by the types.
 */
#include "core/filetypes.h"

#include <gtest/gtest.h>

TEST(FileTypes, ThreeTypesWithTheirExtensionsAndCodes) {
    FileTypes1::_Initialize();
    EXPECT_EQ(FileTypes1::All(), QStringLiteral("video/quicktime;video/mpeg;video/avi;"));
    EXPECT_EQ(FileTypes1::pQuicktime.Extensions, QStringLiteral(".moov;.mov;.qt;.mqv"));
    EXPECT_EQ(FileTypes1::pMpeg.Extensions, QStringLiteral(".mpg;.mod;.tod;.vob;.mpeg;.m2t;.mts;.ts;.m2ts"));
    // The text is compared whole, so the order and the repeated ".avi" matter.
    EXPECT_EQ(FileTypes1::pVideoAvi.Extensions, QStringLiteral(".avi;.vfw;.avi;.mkv;.dv;.mp4;.flv"));
    EXPECT_EQ(FileTypes1::pVideoAvi.MacType, QStringLiteral("VfW "));
    EXPECT_EQ(FileTypes1::pMpeg.MacCreator, QStringLiteral("TVOD"));
}

TEST(FileTypes, MatchingByExtensionRegardlessOfCase) {
    FileTypes1::_Initialize();
    // Only the last path component counts: "/a.b/clip.dv" matches by ".dv", while
    // "/dossier.mov/clip" has no extension. A null type means that TypeOf must return null and
    // Matches false.
    struct { const char *name; const char *type; } cases[] = {
        {"clip.mts", "video/mpeg"}, {"CLIP.MTS", "video/mpeg"}, {"clip.mod", "video/mpeg"},
        {"clip.m2ts", "video/mpeg"}, {"clip.mkv", "video/avi"}, {"clip.flv", "video/avi"},
        {"clip.mp4", "video/avi"}, {"Clip.MoV", "video/quicktime"}, {"/a.b/clip.dv", "video/avi"},
        {"clip.wmv", nullptr}, {"clip.m4v", nullptr}, {"clip.3gp", nullptr}, {"clip", nullptr},
        {"/dossier.mov/clip", nullptr},
    };
    for (const auto &c : cases) {
        const FileType *t = FileTypes1::TypeOf(QString::fromUtf8(c.name));
        EXPECT_EQ(FileTypes1::Matches(QString::fromUtf8(c.name)), c.type != nullptr) << c.name;
        if (c.type)
            EXPECT_TRUE(t && t->Name == QString::fromUtf8(c.type)) << c.name;
        else
            EXPECT_EQ(t, nullptr) << c.name;
    }
    // A filter naming only one type offers only its files.
    EXPECT_FALSE(FileTypes1::Matches(QStringLiteral("clip.mp4"), QStringLiteral("video/mpeg;")));
    const QString filter = FileTypes1::DialogFilter();
    // The filter carries each of these patterns in both letter cases, so camera files named in
    // capitals are offered too.
    EXPECT_TRUE(filter.contains(QStringLiteral("*.mts")) && filter.contains(QStringLiteral("*.MTS")));
    EXPECT_FALSE(filter.contains(QStringLiteral("*.wmv")));
}
