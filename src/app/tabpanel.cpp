/*
 * Gives each caption an empty tab, which QTabWidget switches, and a separate surface for the
 * controls; showPage keeps only the surface with the current tab's index visible.
 */
#include "app/tabpanel.h"

#include <QTabBar>

TabPanel::TabPanel(const QStringList &captions, QWidget *parent) : QTabWidget(parent) {
    setUsesScrollButtons(false);
    for (int i = 0; i < captions.size(); ++i) {
        auto *tab = new QWidget;
        tab->setObjectName(QStringLiteral("tab%1").arg(i + 1));
        addTab(tab, captions.at(i));
        auto *surface = new QWidget(this);
        surface->setObjectName(QStringLiteral("page%1").arg(i + 1));
        surface->setGeometry(rect());
        // The surface covers the whole panel, so above the tab bar it would take the clicks meant
        // for the tabs.
        surface->stackUnder(tabBar());
        m_surfaces << surface;
    }
    // Connected after the loop, so adding the first tab doesn't reach showPage; the call below
    // does the first showing.
    connect(this, &QTabWidget::currentChanged, this, &TabPanel::showPage);
    showPage(currentIndex());
}

QWidget *TabPanel::Page(int page) const {
    return page >= 1 && page <= m_surfaces.size() ? m_surfaces.at(page - 1) : nullptr;
}

void TabPanel::resizeEvent(QResizeEvent *event) {
    QTabWidget::resizeEvent(event);
    FitPages();
}

void TabPanel::FitPages() {
    for (QWidget *surface : std::as_const(m_surfaces))
        surface->setGeometry(rect());
}

void TabPanel::showPage(int index) {
    for (int i = 0; i < m_surfaces.size(); ++i)
        m_surfaces.at(i)->setVisible(i == index);
}
