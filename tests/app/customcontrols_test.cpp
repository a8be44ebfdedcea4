#include "app/custombutton.h"
#include "app/linklabel.h"
#include "support/dialogs.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

QColor at(const QImage &img, int x, int y) {
    return img.pixelColor(x, y);
}

} // namespace

// The title colour swatch: a 2-pixel black frame with rounded corners round
// a rectangle of its colour.
TEST(CustomButton, PaintsAFramedSwatchOfItsColour) {
    CustomButton b;
    b.resize(28, 41);
    b.buttoncolor = QColor(200, 30, 60);
    const QImage img = b.grab().toImage();
    ASSERT_EQ(img.size(), QSize(28, 41));
    const QColor black(0, 0, 0);
    EXPECT_EQ(at(img, 0, 20), black);
    EXPECT_EQ(at(img, 1, 20), black);
    EXPECT_EQ(at(img, 27, 20), black);
    EXPECT_EQ(at(img, 14, 1), black);
    EXPECT_EQ(at(img, 14, 40), black);
    EXPECT_EQ(at(img, 2, 2), b.buttoncolor); // the swatch is 24 x 37 at (2, 2)
    EXPECT_EQ(at(img, 25, 38), b.buttoncolor);
    EXPECT_EQ(at(img, 14, 20), b.buttoncolor);
    EXPECT_NE(at(img, 0, 0), black); // a rounded corner
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);

    // A caption in its own colour, centred across the swatch.
    CustomButton wide;
    wide.resize(120, 41);
    wide.buttoncolor = QColor(0, 0, 255);
    wide.textcolor = QColor(255, 255, 255);
    wide.buttontext = QStringLiteral("Titre");
    const QImage withText = wide.grab().toImage();
    int left = 1000, right = -1;
    for (int y = 0; y < withText.height(); ++y)
        for (int x = 0; x < withText.width(); ++x)
            if (withText.pixelColor(x, y).red() > 128 && withText.pixelColor(x, y).blue() > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no caption drawn";
    EXPECT_NEAR((left + right) / 2.0, 60.0, 3.0);

    // Both colours black at creation: a plain black shape.
    CustomButton plain;
    plain.resize(28, 41);
    EXPECT_EQ(plain.grab().toImage().pixelColor(14, 20), black);
}

TEST(CustomButton, APressIsReportedWithItsPosition) {
    CustomButton b;
    b.resize(28, 41);
    QPoint pressed(-1, -1);
    QObject::connect(&b, &CustomButton::MouseDown, [&pressed](int x, int y) { pressed = QPoint(x, y); });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 7), QPointF(5, 7), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&b, &press);
    EXPECT_EQ(pressed, QPoint(5, 7));
}

TEST(LinkLabel, ColoursFollowOpeningAndThePointer) {
    LinkLabel link;
    link.setText(QStringLiteral("Débit vidéo"));
    link.SetTextColor(QColor(0, 0, 0)); // the designer's colour, replaced at opening
    int opened = 0, entered = 0, left = 0;
    QObject::connect(&link, &LinkLabel::Open, [&] { ++opened; });
    QObject::connect(&link, &LinkLabel::MouseEnter, [&] {
        ++entered;
        EXPECT_EQ(link.TextColor(), link.HoverColor); // raised after the colour is set
    });
    QObject::connect(&link, &LinkLabel::MouseExit, [&] { ++left; });

    link.Event_Open();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(link.TextColor(), QColor(0x43, 0xA0, 0xEA));

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.TextColor(), QColor(0xFF, 0x89, 0x41));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&link, &leave);
    EXPECT_EQ(link.TextColor(), QColor(0x43, 0xA0, 0xEA));
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);

    // A colour set by code lasts until the pointer next leaves.
    link.SetTextColor(QColor(0, 128, 0));
    QCoreApplication::sendEvent(&link, &enter);
    QCoreApplication::sendEvent(&link, &leave);
    EXPECT_EQ(link.TextColor(), QColor(0x43, 0xA0, 0xEA));
}

TEST(LinkLabel, APressRaisesSingleClickThenOpensTheLink) {
    TestSupport::ScriptedDialogs dialogs;
    LinkLabel link;
    link.Link = QStringLiteral("https://vantrelo.example/aide");
    QStringList clicks;
    QObject::connect(&link, &LinkLabel::SingleClick, [&](const QString &l) {
        clicks << l;
        EXPECT_EQ(dialogs.urls.size(), clicks.size() - 1); // the link opens afterwards
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    link.Event_Open();
    const QColor before = link.TextColor();
    QCoreApplication::sendEvent(&link, &press);
    EXPECT_EQ(clicks, QStringList{link.Link});
    EXPECT_EQ(dialogs.urls, QStringList{link.Link});
    EXPECT_EQ(link.TextColor(), before); // a press changes no colour

    // The main window's link has no address: the click alone does the work.
    link.Link.clear();
    QCoreApplication::sendEvent(&link, &press);
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_EQ(dialogs.urls.size(), 1);
}
