#ifndef OPTIONS_H
#define OPTIONS_H

#include <QDialog>
#include <QModelIndex>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableView;

// The program-wide configuration: general behaviour and the engine
// installations, the interface look and keys, the code colours, the sprite
// canvas and the text editor. Controls stay in the dialog until Apply; the
// engine list, the colours, the key table, "Load defaults" and "Open..." act
// on the shared models at once. Every control has the object name its
// settings key is documented under, so tests and scripts find it by name.
class Options : public QDialog
{
    Q_OBJECT
public:
    // appDir: the program folder, which holds "/presets" and "/colorsets".
    explicit Options(const QString &appDir, QWidget *parent = nullptr);
    ~Options() override;

    // The key table of the Interface page (the controller's action manager);
    // null leaves the table empty.
    void setShortcutModel(QAbstractItemModel *model);
    // Attaches the models and fills every control from the settings; run()
    // does this before it shows the dialog.
    void prepare();
    // Runs the dialog modally. No button accepts it: always false.
    bool run();

    void loadConfig();
    void storeConfig();

    QTabWidget *pages() const { return m_tabs; }

signals:
    // Apply stored the controls into the settings.
    void applied();

private slots:
    void on_langName_currentIndexChanged(int index);
    void on_colorSave_clicked();
    void on_colorset_currentIndexChanged(int index);
    void on_setColor_clicked();
    void on_italic_toggled(bool on);
    void on_bold_toggled(bool on);
    void on_colors_clicked(const QModelIndex &index);
    void on_mugenEdit_clicked();
    void pickBackground();
    void loadDefaults();
    void pickCrosshair();
    void apply();
    void exportConfig();
    void importConfig();
    void on_mugenClear_clicked();
    void on_mugenDel_clicked();
    void on_mugenAdd_clicked();
    void on_preset_currentIndexChanged(int index);
    void on_mugenUp_clicked();
    void on_mugenDown_clicked();

private:
    void buildGeneral();
    void buildInterface();
    void buildColors();
    void buildImage();
    void buildText();
    // Selects the text in a list; none when it is not listed.
    static void selectText(QComboBox *box, const QString &text);
    // Clamps a stored index into a list (the first entry when out of range).
    static void selectIndex(QComboBox *box, int index);
    // The colour set a load falls back to: "colorset", else the preset's.
    void forceColorset();
    // Marks the colours as the user's own set, without reading its file.
    void switchToCustom();
    int selectedEngine() const;
    // Edit, Remove and the moves need a selected engine, Clear any engine.
    void updateEngineButtons();
    // The colour list's ground follows the set's editor background.
    void updateColorPreview();
    // "iconset"/"stylesheet"/"colorset": empty when the preset's own is shown.
    void storeFollowing(const char *key, const QString &shown, const QString &presetOwn);

    QString m_appDir;
    QString m_presetIconset;
    QString m_presetStylesheet;
    QString m_presetColorset;
    // False while lists are refilled or switched by the program: their
    // handlers then do nothing.
    bool m_ready = true;

    QTabWidget *m_tabs = nullptr;
    // General
    QCheckBox *m_confirmExit, *m_confirmPalSave, *m_confirmDelete, *m_backupLoad, *m_fileW, *m_sortFiles,
        *m_saveOMod, *m_cacheCompression;
    QComboBox *m_cacheMode, *m_langName;
    QLabel *m_langAuthor, *m_langContact;
    QListView *m_mugenList;
    // Interface
    QComboBox *m_preset, *m_iconset, *m_stylesheet, *m_colorset;
    QTableView *m_atalhos;
    // Colors
    QListView *m_colors;
    QCheckBox *m_bold, *m_italic;
    // Image
    QCheckBox *m_ogl, *m_sprGuides, *m_clnsAxis, *m_revAxis;
    QRadioButton *m_crossDef, *m_crossMod, *m_crossCustom;
    QLineEdit *m_crossSpr, *m_crossAir, *m_crossEx, *m_bkFile;
    QComboBox *m_onionEffect, *m_zoomMode, *m_zoomCenter;
    QSlider *m_onionOpac, *m_clsnOpc;
    QRadioButton *m_bk[6]; // 240p, 480p, 720p, 1080p, custom, none
    QSpinBox *m_bkX, *m_bkY;
    // Text
    QCheckBox *m_lineNum, *m_foldMark, *m_highLine, *m_highBlock, *m_parenMatch, *m_lineNav;
    QFontComboBox *m_fontName;
    QSpinBox *m_fontSize;
    QComboBox *m_codePage;
};

#endif // OPTIONS_H
