#pragma once
// An opened main window with rows in its job list, for driving the settings
// panels as the user does.

#include "support/appfixture.h"

#include "medialist/joblistview.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class PanelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        w = openWindow();
    }

    FileListModel *rows() const { return w->ListBox1->Rows(); }

    int addRow(const QString &source, const QString &destination, bool ticked = true) {
        FileListRow row;
        row.SourcePath = source;
        row.DestinationPath = destination;
        row.Ticked = ticked;
        return rows()->AddRow(row);
    }

    QStringList destinations() const {
        QStringList all;
        for (int row = 0; row < rows()->ListCount(); ++row)
            all << rows()->DestinationPath(row);
        return all;
    }

    // Chooses a row of a popup by its text, as the user does.
    static void choose(QComboBox *popup, const QString &text) {
        const int row = popup->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        popup->setCurrentIndex(row);
    }

    // The entries a contextual menu offers, each with its path of submenu
    // captions ("Video/Désentrelacement/TFF"), in menu order.
    static std::vector<std::pair<QString, QAction *>> entries(QMenu *menu, const QString &path = QString()) {
        std::vector<std::pair<QString, QAction *>> found;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QString here = path.isEmpty() ? a->text() : path + QLatin1Char('/') + a->text();
            if (a->menu()) {
                for (auto &e : entries(a->menu(), here))
                    found.push_back(e);
            } else {
                found.push_back({here, a});
            }
        }
        return found;
    }

    Window1 *w = nullptr;
};
