/*
 * Runs dialogs, keyboard state and URL opening against a script that queues the answers and
 * records what would have been shown, for as long as the script object lives.
 */
#include "framework/seams.h"
#include "support/dialogs.h"

#include <gtest/gtest.h>

using namespace Framework;

TEST(Seams, ScriptAnswersInPlaceOfTheUserAndIsRemovedAfter) {
    {
        TestSupport::ScriptedDialogs script;
        // One queued entry answers one call, so these two files are a single answer.
        script.openFiles << QStringList{QStringLiteral("/a.mov"), QStringLiteral("/b.mov")};
        script.folders << QStringLiteral("/dossier");
        script.answers << QMessageBox::Yes;
        script.modifiers = Qt::ControlModifier | Qt::ShiftModifier;

        MsgBox(QStringLiteral("Options par défaut"));
        EXPECT_EQ(GetOpenFiles(QStringLiteral("Ouvrir"), QString()).size(), 2);
        EXPECT_TRUE(GetOpenFiles(QStringLiteral("Ouvrir"), QString()).isEmpty()); // nothing left: cancelled
        EXPECT_EQ(GetFolder(QStringLiteral("Dossier")), QStringLiteral("/dossier"));
        // The default button is No, so Yes can only have come from the script.
        EXPECT_EQ(Ask(QStringLiteral("Continuer ?"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No), QMessageBox::Yes);
        EXPECT_TRUE(Keyboard::CommandKey());
        EXPECT_TRUE(Keyboard::ShiftKey());
        EXPECT_FALSE(Keyboard::OptionKey());
        ShowURL(QStringLiteral("https://example.org"));
        // Questions are recorded with plain messages, in the order shown.
        EXPECT_EQ(script.messages, (QStringList{QStringLiteral("Options par défaut"), QStringLiteral("Continuer ?")}));
        EXPECT_EQ(script.urls, QStringList{QStringLiteral("https://example.org")});
    }
    // Leaving the block destroyed the script, which also unregistered it.
    EXPECT_EQ(CurrentScript(), nullptr);
    // Offscreen, the real keyboard reports no modifier.
    EXPECT_FALSE(Keyboard::CommandKey());
}
