#pragma once
// A tab panel whose pages place their controls at fixed positions. Each page's
// controls live on a surface the size of the whole panel, so positions are
// counted from the panel's top-left corner whatever room the tabs take; only
// the current page's surface is shown.

#include <QList>
#include <QStringList>
#include <QTabWidget>

class TabPanel : public QTabWidget {
    Q_OBJECT
public:
    explicit TabPanel(const QStringList &captions, QWidget *parent = nullptr);

    // The surface holding the controls of page `page` (1-based).
    QWidget *Page(int page) const;
    int PageCount() const { return static_cast<int>(m_surfaces.size()); }
    // Gives the page surfaces the panel's size (done on every resize too).
    void FitPages();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage(int index);

    QList<QWidget *> m_surfaces;
};
