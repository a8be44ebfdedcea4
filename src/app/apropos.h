#pragma once
// The about box: name, logo, version, ownership line and web address, with
// two diagnostics for support: a click on the ownership line shows where the
// preferences and temporary files live and what the program was built for; a
// Ctrl-click on the logo lists the executable's folder and puts the
// temporary folder's path on the clipboard.

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;

class Apropos : public QDialog {
    Q_OBJECT
public:
    // The shared about box, created on first use; closing it destroys it, so
    // the next use builds a new one.
    static Apropos *instance();
    explicit Apropos(QWidget *parent = nullptr);
    ~Apropos() override;

    QLabel *StaticText1; // "Vantrelo"
    QLabel *StaticText2; // ownership line
    QLabel *Version;
    QLabel *ImageWell1;  // the logo
    QLabel *StaticText3; // web address

    // Puts the program's version, "major.minor.fix.build", into Version.
    void Event_Open();
    bool StaticText2_MouseDown(int x, int y);
    bool ImageWell1_MouseDown(int x, int y);
    bool StaticText3_MouseDown(int x, int y);
    void StaticText3_MouseEnter();
    void StaticText3_MouseExit();

    // The version as the box shows it.
    static QString VersionText();
    // What the program was built for, one line each.
    static QStringList TargetLines();
    // The ownership line's diagnostic: the two folders and the build targets.
    static QString FoldersText();
    // The logo's diagnostic: the executable's folder, its files, then the
    // temporary folder.
    static QString FolderListing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QPointer<Apropos> s_instance;
};
