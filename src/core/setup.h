#pragma once
// The preferences window: every key of "Vantrelo.setup" in three tabs, loaded
// when it opens and written whole by OK.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class TabPanel;

class Setup : public QDialog {
    Q_OBJECT
public:
    explicit Setup(QWidget *parent = nullptr);

    // True while the window loads its controls: the folder chooser stays quiet.
    bool Starting = true;

    TabPanel *TabPanel1;
    QPushButton *BevelButton1; // OK
    QPushButton *BevelButton2; // Annuler
    // Général
    QLabel *StaticText1, *StaticText2, *StaticText3, *StaticText4;
    QComboBox *PopupMenu1, *PopupMenu2, *MyThread, *PopupMenu3;
    QCheckBox *Fastopen, *Keepdate;
    // Prévisualisation
    QLabel *Label1, *Label2, *Label8, *Label4, *Label6, *Label3, *Label5;
    QComboBox *Folder_Preview, *Type_Preview;
    QCheckBox *Generate_Preview;
    QSlider *Quality_preview, *Framecount_Preview;
    QPushButton *BevelButton3; // Clear
    // Autres
    QLabel *Label7;
    QComboBox *modulo;

    void Event_Open();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void Folder_Preview_Change();
    void Quality_preview_ValueChanged();
    void Framecount_Preview_ValueChanged();

    // The fourteen keys and values as OK writes them, in the file's order.
    QList<QPair<QString, QString>> Values() const;
};
