#include "core/wffmpeg.h"

#include "core/prefs.h"
#include "core/trace.h"
#include "framework/progresswheel.h"
#include "framework/quitsignals.h"
#include "framework/text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

using namespace Framework;

namespace Module1 {

QString ProgressValue(const QString &text, const QString &marker, int width) {
    const qsizetype at = Text::InStr(text, marker);
    if (at == 0)
        return QString();
    QString value = Text::Mid(text, at + marker.size(), width);
    // A value narrower than its slot lets the next field in ("N/A bitrate"):
    // keep the value's own word only.
    qsizetype start = 0;
    while (start < value.size() && value.at(start).isSpace())
        ++start;
    qsizetype end = start;
    while (end < value.size() && !value.at(end).isSpace())
        ++end;
    value.truncate(end);
    return value;
}

} // namespace Module1

static const QString kHint = QStringLiteral("Appuyez sur Echap pour stopper");

Wffmpeg::Wffmpeg(QWidget *parent) : QDialog(parent ? parent : QApplication::activeWindow()) {
    setObjectName(QStringLiteral("Wffmpeg"));
    setWindowTitle(QStringLiteral("Sans_titre"));
    setModal(true);
    setFixedSize(300, 139);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);

    ProgressWheel1 = new ProgressWheel(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setGeometry(20, 14, 33, 30);

    auto label = [this](const char *name, int top, const QString &text, int left = 82, int width = 204) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(left, top, width, 20);
        return l;
    };
    nuFrame = label("nuFrame", 12, QString());
    filesize = label("filesize", 28, QString());
    fps = label("fps", 44, QString());
    temps = label("temps", 60, QString());
    StaticText1 = label("StaticText1", 105, kHint, 20, 260);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Wffmpeg::Timer1_Action);
    Timer1->start();
}

Wffmpeg::~Wffmpeg() {
    if (s) {
        // Its end must not reach a console half destroyed.
        disconnect(s, nullptr, this, nullptr);
        if (s->IsRunning())
            s->Stop(); // no run goes on unseen once its console is gone
    }
    delete s;
}

void Wffmpeg::setProcess(Shell *process) {
    if (s == process)
        return;
    delete s;
    s = process;
    if (!s)
        return;
    // The output is taken as it comes, so nothing piles up between ticks,
    // and the console closes the moment the run ends.
    connect(s, &Shell::readyRead, this, &Wffmpeg::readOutput);
    connect(s, &Shell::finished, this, &Wffmpeg::runEnded);
}

RunOutcome Wffmpeg::outcome() const {
    RunOutcome o;
    if (!s)
        return o;
    o.exitCode = s->ExitCode();
    o.lastLines = s->StartError().isEmpty() ? m_output.lastLines() : s->StartError();
    if (m_stopped || s->WasStopped())
        o.kind = RunOutcome::Stopped;
    else if (!s->IsRunning() && o.exitCode == 0)
        o.kind = RunOutcome::Done;
    else
        o.kind = RunOutcome::Failed;
    return o;
}

RunOutcome Wffmpeg::Run(const QString &caption, const QString &commandLine, QWidget *parent) {
    // A program on its way out starts nothing: its event loops no longer
    // run, so the command would only be started to be killed.
    if (Framework::QuitRequested()) {
        Module1::trace(QStringLiteral("WFFMPEG :: fermeture du programme demandée, non lancé : ") + caption);
        RunOutcome stopped;
        stopped.kind = RunOutcome::Stopped;
        return stopped;
    }
    Wffmpeg console(parent);
    console.setWindowTitle(caption);
    console.setProcess(new Shell);
    console.s->Start(commandLine);
    if (!console.s->StartError().isEmpty()) {
        Module1::trace(QStringLiteral("WFFMPEG :: la commande n'a pas pu démarrer (") + console.s->StartError() +
                       QStringLiteral(") : ") + commandLine);
        return console.outcome();
    }
    console.exec();
    return console.outcome();
}

void Wffmpeg::readOutput() {
    if (s)
        m_output.add(s->ReadAll());
}

void Wffmpeg::traceOutput() {
    const QString head = m_output.takeHead();
    if (!head.isEmpty())
        Module1::trace(head);
}

void Wffmpeg::runEnded() {
    if (m_ended)
        return;
    m_ended = true;
    readOutput();
    traceOutput();
    const QString tail = m_output.takeTail();
    if (!tail.isEmpty())
        Module1::trace(tail);
    finishConsole();
}

void Wffmpeg::Timer1_Action() {
    try {
        if (!s) {
            Module1::trace(QStringLiteral("Erreur dans WFFMPEG"));
            finishConsole();
            return;
        }
        readOutput();
        traceOutput();
        StaticText1->setText(kHint);
        StaticText1->setVisible(!StaticText1->isVisible());
        // Only the newest progress line counts: an older one would show values already past.
        const QString text = m_output.newestProgress();
        if (Text::InStr(text, QStringLiteral("frame=")))
            nuFrame->setText(QStringLiteral("Image : ") + Module1::ProgressValue(text, QStringLiteral("frame="), 5));
        if (Text::InStr(text, QStringLiteral("size=")))
            filesize->setText(QStringLiteral("Taille : ") +
                              Module1::ProgressValue(text, QStringLiteral("size="), 10).trimmed());
        if (Text::InStr(text, QStringLiteral("fps=")))
            fps->setText(QStringLiteral("Image par seconde : ") + Module1::ProgressValue(text, QStringLiteral("fps="), 3));
        if (Text::InStr(text, QStringLiteral("time="))) {
            const int width = Module1::Open_PrefsInteger(QStringLiteral("compresseur")) == 2 ? 4 : 11;
            temps->setText(QStringLiteral("Temps : ") + Module1::ProgressValue(text, QStringLiteral("time="), width));
        }
        update();
        // A run that never started sends no end of its own.
        if (!s->IsRunning())
            runEnded();
    } catch (...) {
        Module1::trace(QStringLiteral("Erreur dans WFFMPEG"));
    }
}

void Wffmpeg::stopRun() {
    if (s && s->IsRunning()) {
        m_stopped = true;
        // ffmpeg answers an interrupt by closing its output properly. Its end
        // closes the console, with what it printed meanwhile traced.
        s->Stop(kStopGraceMs);
    }
}

void Wffmpeg::finishConsole() {
    if (m_closing)
        return;
    m_closing = true;
    Timer1->stop();
    done(QDialog::Accepted);
}

void Wffmpeg::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        stopRun();
        runEnded();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Wffmpeg::reject() {
    stopRun();
    runEnded();
}

void Wffmpeg::closeEvent(QCloseEvent *event) {
    // The close box stops the run exactly as Escape does (QDialog turns it into reject()).
    stopRun();
    QDialog::closeEvent(event);
}
