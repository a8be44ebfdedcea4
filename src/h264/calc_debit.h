#pragma once
// The bitrate calculator ("Débit/Taille"): turns a target file size into a
// video bitrate and back, for a known audio bitrate, frame count and duration.
// Its two fields follow each other as either is edited; the arrow keys step
// them; a menu offers common target sizes. The openers read the shared
// values valider and Debit_video once the modal window has closed.
//
// Units: kbit/s, milliseconds, megabytes of 1024 KB, 8 kbit per KB; the
// container costs 0.01015625 KB per frame.

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class calc_debit : public QDialog {
    Q_OBJECT
public:
    // The opener's video and audio bitrates, frame count and duration (ms),
    // each read as its leading number. The duration must be above 0.
    calc_debit(const QString &video, const QString &audio, const QString &framecount,
               const QString &durationMs, QWidget *parent = nullptr);

    // Shared values, kept after the window is gone.
    static int32_t Debit_video;
    static int32_t Debit_audio;
    static int32_t framecount;
    static int64_t duree_en_ms;
    static bool valider;

    // The lowest bitrate handed back: a size too small for the sound and the
    // container would give 0 or less, and a row's -1 means "no bitrate".
    static constexpr int32_t MinimumBitrate = 1;

    QLabel *Label1 = nullptr;
    QLineEdit *Debit = nullptr;
    QPushButton *BevelButton3 = nullptr;
    QLineEdit *Taille = nullptr;
    QPushButton *BevelButton1 = nullptr;
    QPushButton *BevelButton2 = nullptr;

    // Size in MB for a bitrate text, and bitrate for a size text, from the
    // shared audio bitrate, frame count and duration.
    static QString getTaille(const QString &bitrate);
    static QString getDebit(const QString &size);

    // The step of the size field's arrow keys for the shared duration.
    static int SizeStep();
    // The preset sizes of the menu button: menu text and size written
    // ("-" is the separator, which writes nothing).
    static const QList<QPair<QString, QString>> &SizePresets();

    void BevelButton1_Action();
    void BevelButton2_Action();
    void Debit_TextChange();
    bool Debit_KeyDown(int key);
    void Taille_TextChange();
    bool Taille_KeyDown(int key);
    void BevelButton3_Open();
    void BevelButton3_Action(int row);
    void Event_Open();

protected:
    void reject() override;

private:
    bool blockdebit = false;
    bool blocktaille = false;
    bool start = true;
};
