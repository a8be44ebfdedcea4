/*
 * Builds a fixed-size dialog out of labels and makes three of them behave like controls through an
 * event filter. The constructor creates the labels, installs the filter and fills in the version
 * last. After that, eventFilter picks a handler from the watched label and the event type, and the
 * press handlers return false so that the label still receives the event. The texts they show come
 * from static builders that need no open box. A single shared instance is tracked by a guarded
 * pointer.
 */
#include "app/apropos.h"

#include "app/pictures.h"
#include "app/vantrelo.h"
#include "app/window1.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/specialfolders.h"

#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>

// QPointer turns null by itself when the dialog is deleted, which is how instance() learns that a
// new one is needed.
QPointer<Apropos> Apropos::s_instance;

Apropos *Apropos::instance() {
    if (!s_instance)
        s_instance = new Apropos(Window1::current());
    return s_instance;
}

namespace {

// The parent owns the returned label. Coordinates are absolute pixels, which hold because the
// dialog's size is fixed.
QLabel *label(QWidget *parent, const char *name, int left, int top, int width, int height, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(left, top, width, height);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

} // namespace

Apropos::Apropos(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Apropos"));
    setWindowTitle(QStringLiteral("A propos de Vantrelo"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing deletes the dialog, so a pointer obtained from instance() must not be kept past that
    // moment.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(460, 190);

    StaticText1 = label(this, "StaticText1", 162, 30, 176, 25, QStringLiteral("Vantrelo"));
    QFont title = StaticText1->font();
    title.setBold(true);
    title.setPointSize(16);
    StaticText1->setFont(title);
    StaticText2 = label(this, "StaticText2", 162, 113, 217, 20, QStringLiteral("© 2026 L'équipe Vantrelo"));
    Version = label(this, "Version", 162, 59, 217, 20, QStringLiteral("Version"));
    ImageWell1 = label(this, "ImageWell1", 20, 14, 136, 156, QString());
    // Replaces the left alignment that label() gives, so a logo smaller than the 136 by 156 area
    // sits in its middle.
    ImageWell1->setAlignment(Qt::AlignCenter);
    // Without a loadable logo the area stays empty and the rest of the box still works.
    if (const QPixmap *logo = Pictures::logo())
        ImageWell1->setPixmap(*logo);
    StaticText3 = label(this, "StaticText3", 162, 134, 217, 20, QStringLiteral("https://vantrelo.org"));
    QPalette blue = StaticText3->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    StaticText3->setPalette(blue);
    StaticText3->setCursor(Qt::PointingHandCursor);

    // QLabel has no click signal, so the presses are caught here. The name and version labels have
    // no handler and are left out.
    for (QLabel *l : {StaticText2, ImageWell1, StaticText3})
        l->installEventFilter(this);

    // Needs the Version label, so it comes after the labels are made.
    Event_Open();
}

Apropos::~Apropos() = default;

bool Apropos::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // The cast is valid only because the event type was tested first. The position is relative
        // to the watched label, not to the dialog.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (watched == StaticText2)
            return StaticText2_MouseDown(at.x(), at.y());
        if (watched == ImageWell1)
            return ImageWell1_MouseDown(at.x(), at.y());
        if (watched == StaticText3)
            return StaticText3_MouseDown(at.x(), at.y());
    } else if (watched == StaticText3 && event->type() == QEvent::Enter) {
        StaticText3_MouseEnter();
    } else if (watched == StaticText3 && event->type() == QEvent::Leave) {
        StaticText3_MouseExit();
    }
    // Enter and Leave also arrive here after their handler has run, so the base class sees them
    // too.
    return QDialog::eventFilter(watched, event);
}

QString Apropos::VersionText() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(Vantrelo::MajorVersion())
        .arg(Vantrelo::MinorVersion())
        .arg(Vantrelo::BugVersion())
        .arg(Vantrelo::NonReleaseVersion());
}

void Apropos::Event_Open() {
    Version->setText(VersionText());
}

// Everything here is settled at compile time. The processor tests form one chain, so at most one
// of them adds a line, and an unlisted processor adds none. A 64-bit Intel build on Linux gives
// "Linux", "X86_64", "ELF" and the Qt line.
QStringList Apropos::TargetLines() {
    QStringList lines;
#if defined(Q_OS_LINUX)
    lines << QStringLiteral("Linux");
#endif
#if defined(Q_PROCESSOR_X86_64)
    lines << QStringLiteral("X86_64");
#elif defined(Q_PROCESSOR_X86_32)
    lines << QStringLiteral("X86");
#elif defined(Q_PROCESSOR_ARM_64)
    lines << QStringLiteral("ARM64");
#elif defined(Q_PROCESSOR_ARM)
    lines << QStringLiteral("ARM");
#endif
#if defined(__ELF__)
    lines << QStringLiteral("ELF");
#endif
    // The Qt version of the headers compiled against, which can differ from the library loaded at
    // run time.
    lines << QStringLiteral("Qt ") + QStringLiteral(QT_VERSION_STR);
    return lines;
}

QString Apropos::FoldersText() {
    using namespace Framework;
    return QStringLiteral("Préférences = ") + ShellPath(SpecialFolder::Preferences()) + QStringLiteral("\n\n") +
           QStringLiteral("Temporaire = ") + ShellPath(SpecialFolder::Temporary()) + QStringLiteral("\n\n") +
           TargetLines().join(QLatin1Char('\n'));
}

QString Apropos::FolderListing() {
    using namespace Framework;
    const QDir folder(SpecialFolder::ExecutableFolder());
    // A missing folder leaves this empty, and the result is then just a line break and the
    // temporary folder.
    QString text = folder.exists() ? folder.absolutePath() : QString();
    if (folder.exists()) {
        // QDir::System matters on Unix: without it, links whose target is gone would not be listed
        // and the fallback to their own name would never apply.
        const QFileInfoList items =
            folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &item : items) {
            // A link counts as a file, whatever it points to, and goes under
            // the name of its target; one whose target is gone, under its own.
            if (item.isSymLink()) {
                // A link "run" pointing to "/opt/x/run.bin" is listed as "run.bin".
                const QFileInfo target(item.symLinkTarget());
                text += QLatin1Char('\n') + (target.exists() ? target.fileName() : item.fileName());
            } else if (!item.isDir()) {
                // isDir() follows links, so links have to be sorted out before this test, or one
                // leading to a folder would be dropped.
                text += QLatin1Char('\n') + item.fileName();
            }
        }
    }
    return text + QLatin1Char('\n') + ShellPath(SpecialFolder::Temporary());
}

bool Apropos::StaticText2_MouseDown(int, int) {
    Framework::MsgBox(FoldersText(), this);
    return false;
}

bool Apropos::ImageWell1_MouseDown(int, int) {
    // A plain click does nothing, and leaves the clipboard untouched.
    if (!Framework::Keyboard::CommandKey())
        return false;
    const QString listing = FolderListing();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(Framework::ShellPath(Framework::SpecialFolder::Temporary()));
    Framework::MsgBox(listing, this);
    return false;
}

bool Apropos::StaticText3_MouseDown(int, int) {
    // The label's text is itself the address opened, so changing the caption changes the
    // destination.
    Framework::ShowURL(StaticText3->text());
    return false;
}

void Apropos::StaticText3_MouseEnter() {
    // Works on a copy of the current font, so only the underline changes and MouseExit can undo
    // it.
    QFont f = StaticText3->font();
    f.setUnderline(true);
    StaticText3->setFont(f);
}

void Apropos::StaticText3_MouseExit() {
    QFont f = StaticText3->font();
    f.setUnderline(false);
    StaticText3->setFont(f);
}
