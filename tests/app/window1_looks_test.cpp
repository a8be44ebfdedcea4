// Every text of the main window reads whole and nothing stands on a text,
// page by page. With VANTRELO_SCREENSHOTS set to a folder, each page is also
// saved there as a picture to look at.

#include "support/appfixture.h"

#include "app/tabpanel.h"
#include "app/window1_layout.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <gtest/gtest.h>

using namespace Window1Layout;

namespace {

// Where a control's text is drawn, in content coordinates; for a control
// without a text of its own, its whole area.
QRect inkRect(QWidget *w, const Control &c, QWidget *content) {
    const QPoint at = w->mapTo(content, QPoint(0, 0));
    const QFontMetrics fm(w->font());
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty())
            return QRect();
        // A multi-line label (the exporter's settings) is as wide as its longest line.
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        int width = 0;
        for (const QString &line : lines)
            width = std::max(width, fm.horizontalAdvance(line));
        const int height = fm.height() * int(lines.size());
        int x = at.x();
        if (label->alignment() & Qt::AlignHCenter)
            x += (w->width() - width) / 2;
        return QRect(x, at.y() + (w->height() - height) / 2, width, height);
    }
    if (auto *box = qobject_cast<QCheckBox *>(w))
        return QRect(at, QSize(box->sizeHint().width(), w->height()));
    if (auto *group = qobject_cast<QGroupBox *>(w)) {
        // The title's glyphs, on a baseline one ascent below the box's top.
        return fm.tightBoundingRect(group->title()).translated(at.x() + 8, at.y() + fm.ascent());
    }
    if (auto *popup = qobject_cast<QComboBox *>(w)) {
        // A pop-up draws its frame where its style says, margins left out.
        QStyleOptionComboBox opt;
        opt.initFrom(popup);
        opt.editable = popup->isEditable();
        return popup->style()
            ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxFrame, popup)
            .translated(at);
    }
    if (c.kind == Kind::TabPanel)
        return QRect();
    return QRect(at, w->size());
}

} // namespace

class Window1LooksTest : public AppTest {};

TEST_F(Window1LooksTest, EveryPageReadsWholeWithoutOverlaps) {
    Window1 *w = openWindow();
    // The join page's size pop-up lists the frame size names once opened.
    if (w->PopupMenu4->count() == 0)
        for (const QString &entry : Module1::resolutions)
            w->PopupMenu4->addItem(entry.section(QLatin1Char('*'), 0, 0));
    w->show();
    QWidget *content = w->Content();
    const QString shots = qEnvironmentVariable("VANTRELO_SCREENSHOTS");

    // The tabs fit the panel and stay above the pages' first row of controls.
    const QRect tabs(w->TabPanel1->tabBar()->mapTo(content, QPoint(0, 0)), w->TabPanel1->tabBar()->size());
    EXPECT_LE(w->TabPanel1->tabBar()->sizeHint().width(), w->TabPanel1->width());
    int firstRow = 10000;
    for (const Control &c : Controls())
        if (c.page > 0)
            firstRow = std::min(firstRow, c.geometry.top());
    EXPECT_LE(tabs.bottom(), firstRow) << "tabs end at " << tabs.bottom();

    // Each page as the user meets it; the H.264 page in a bitrate mode and in
    // a quality mode, whose controls share one place.
    struct View {
        int page;
        const char *x264Mode;
        const char *picture;
    };
    const View views[] = {{1, nullptr, "page1"}, {2, nullptr, "page2"}, {3, nullptr, "page3"},
                          {4, nullptr, "page4"}, {5, nullptr, "page5"}, {6, nullptr, "page6"},
                          {7, "2 passes", "page7"}, {7, "Qualité", "page7-qualite"}};
    for (const View &view : views) {
        const int page = view.page;
        w->TabPanel1->setCurrentIndex(page - 1);
        if (view.x264Mode) {
            w->x264_mode->setCurrentText(QString::fromUtf8(view.x264Mode));
            w->x264_mode_Change(); // as the opening's restoring of the mode does
        }
        std::vector<std::pair<const Control *, QRect>> shown;
        for (const Control &c : Controls()) {
            QWidget *control = c.member.get(*w);
            if (!control->isVisible() || (c.page != 0 && c.page != page))
                continue;
            const std::string name = c.name.toStdString();
            const QFontMetrics fm(control->font());
            // Texts read whole in their own room.
            if (auto *label = qobject_cast<QLabel *>(control); label && !label->wordWrap()) {
                EXPECT_LE(fm.horizontalAdvance(label->text()), control->width()) << name;
                EXPECT_LE(fm.height(), control->height()) << name;
            }
            if (auto *box = qobject_cast<QCheckBox *>(control)) {
                EXPECT_LE(box->sizeHint().width(), control->width()) << name;
            }
            if (auto *button = qobject_cast<QPushButton *>(control)) {
                int need = fm.horizontalAdvance(button->text()) + 8;
                if (!button->icon().isNull())
                    need += button->iconSize().width() + 4;
                EXPECT_LE(need, control->width()) << name;
            }
            if (auto *group = qobject_cast<QGroupBox *>(control)) {
                EXPECT_LE(fm.horizontalAdvance(group->title()) + 16, control->width()) << name;
            }
            // Items of the layout and the frame size names; lists that come
            // from the system (fonts, exporters, codecs) are what they are.
            auto *popup = qobject_cast<QComboBox *>(control);
            if (popup && (!c.items.isEmpty() || popup == w->PopupMenu4)) {
                QStyleOptionComboBox opt;
                opt.initFrom(popup);
                opt.editable = popup->isEditable();
                const QRect room = popup->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                                  QStyle::SC_ComboBoxEditField, popup);
                for (int i = 0; i < popup->count(); ++i) {
                    EXPECT_LE(fm.horizontalAdvance(popup->itemText(i)), room.width())
                        << name << ": " << popup->itemText(i).toStdString();
                }
            }
            if (c.kind != Kind::GroupBox && c.kind != Kind::TabPanel)
                shown.emplace_back(&c, inkRect(control, c, content));
        }
        // No text or control stands on another.
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const auto &[a, ra] = shown[i];
                const auto &[b, rb] = shown[j];
                if (ra.isEmpty() || rb.isEmpty())
                    continue;
                EXPECT_FALSE(ra.intersects(rb)) << a->name.toStdString() << " and " << b->name.toStdString()
                                                << " on page " << page;
            }
        // Group titles stay clear of the controls around them.
        for (const Control &g : Controls()) {
            if (g.kind != Kind::GroupBox || (g.page != 0 && g.page != page))
                continue;
            QWidget *group = g.member.get(*w);
            const QRect title = inkRect(group, g, content);
            for (const auto &[c, r] : shown)
                if (!group->isAncestorOf(c->member.get(*w))) {
                    EXPECT_FALSE(title.intersects(r)) << g.name.toStdString() << " title and "
                                                      << c->name.toStdString();
                }
        }
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString file = QStringLiteral("%1/window1-%2.png").arg(shots, QString::fromUtf8(view.picture));
            EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
        }
    }
}
