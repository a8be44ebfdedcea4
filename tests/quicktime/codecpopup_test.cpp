// The two "Codec vidéo" popups of the main window: filled when it opens, the
// saved row chosen again at the next opening.

#include "core/settings.h"
#include "support/appfixture.h"

#include <QComboBox>
#include <gtest/gtest.h>

class CodecPopupTest : public AppTest {};

TEST_F(CodecPopupTest, BothPopupsListTheCodecsAndKeepTheSavedRow) {
    Window1 *w = openWindow();
    for (QComboBox *popup : {w->PopupMenu3, w->PopupMenu6}) {
        ASSERT_EQ(popup->count(), 13);
        EXPECT_EQ(popup->currentIndex(), 0);
        EXPECT_EQ(popup->itemText(0), QStringLiteral("Motion JPEG A"));
        EXPECT_EQ(popup->itemData(1).toString(), QStringLiteral("rle "));
        EXPECT_EQ(popup->itemData(12).toString(), QStringLiteral("avc1"));
    }
    w->PopupMenu3->setCurrentIndex(3);
    w->PopupMenu6->setCurrentIndex(12);
    ASSERT_TRUE(Module1::Save_ALLSETTINGS());
    delete w;

    w = openWindow();
    EXPECT_EQ(w->PopupMenu3->currentIndex(), 3);
    EXPECT_EQ(w->PopupMenu3->currentData().toString(), QStringLiteral("apch"));
    EXPECT_EQ(w->PopupMenu6->currentData().toString(), QStringLiteral("avc1"));
}
