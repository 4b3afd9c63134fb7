#ifndef PALEDITOR_H
#define PALEDITOR_H

#include "imaging/qrgba.h"

#include <QColor>
#include <QDialog>
#include <QMap>
#include <QStringList>

class QActionManager;
class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QImageWidget;
class QLabel;
class QPaletteWidget;
class QProgressDialog;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QSlider;
class QSprites;
class QToolButton;

// The advanced palette editor: two palettes side by side ("Character" left,
// "Image or palette" right), each with an image that previews it. One side
// is active; the operations act on its palette and image. Given an archive,
// two sliders walk its sprites and palettes into the left side, and the
// results are written back as undoable edits of the archive. Runs modally for
// the palettes panel, the image editor and alone.
class PalEditor : public QDialog
{
    Q_OBJECT

public:
    // folders: remembered folders by key ("pal_path", "spr_path",
    // "proj_path"); not owned, never null. sprites: the archive, or null
    // (then the sliders are hidden and the archive's commands disabled).
    PalEditor(QWidget *parent, QMap<QString, QString> *folders, QSprites *sprites);
    ~PalEditor() override;

    // Shows sprite i of the archive on the left; nothing without an archive.
    void setImgIndex(int i);
    // Loads palette i of the archive into the left grid.
    void setPalIndex(int i);
    // The image goes into the left view (made indexed when it is not); the
    // colours, when given, become the left palette with a fresh history.
    void setImage(const QRGBPal *colours, const QImage &image);
    void colors(QRGBPal &out) const;

    QPaletteWidget *leftPalette() const { return m_leftPalette; }
    QPaletteWidget *rightPalette() const { return m_rightPalette; }
    QPaletteWidget *activePalette() const { return m_activePalette; }
    QImageWidget *leftImage() const { return m_leftImage; }
    QImageWidget *rightImage() const { return m_rightImage; }
    QImageWidget *activeImage() const { return m_activeImage; }
    QActionManager *actionManager() const { return m_actionManager; }
    bool hueSatActive() const { return m_hueSatActive; }
    bool rgbActive() const { return m_rgbActive; }
    const QRGBPal &backup() const { return m_backup; }
    QColor gradientStartColor() const { return m_gradientStart; }
    QColor gradientEndColor() const { return m_gradientEnd; }

    // True when closing would lose something: a side's palette or image is
    // not what it last took from or gave to the archive or the host, nor
    // what it last read from or wrote to a file.
    bool hasUnkeptChanges() const;

    // Made indexed: an octree palette of the image becomes the active
    // palette and the image takes it as its colour table. Null for null.
    QImage quantizeImage(const QImage &image);

signals:
    // An image for the archive's current sprite.
    void setSprite(QImage &image);
    // Colours to store in the archive under a group and index the receiver asks.
    void setPalette(QRGBPal *colours);

public slots:
    // Escape and the window's close button: asks first when something would
    // be lost (hasUnkeptChanges); answered No, the dialog stays open.
    void reject() override;

    void activeChar(bool on);
    void activeImgPal(bool on);
    void setCor1(ushort index);
    void setCor2(ushort index);
    void open();
    void save();
    void zoomOut();
    void zoomIn();
    void openImg();
    void saveImg();
    void swPos();
    void grad();
    void setCor();
    void delDupl();
    void addDiff();
    void optPal();
    void autoOrg();
    void grayScale();
    void genPal();
    void insPal();
    void undo();
    void redo();
    void adaptImg();
    void invertAll();
    void saveGrpIdx();
    void commChanges();
    void commSprChanges();
    void maskToggled(bool on);
    void maskCl();
    void effectApply();
    void resetEffect(bool hueSat, bool rgb);
    void resetEffect(bool hueSat);
    void resetEffect();
    void hueSatChanged(int);
    void hueSatNo();
    void hueSatYes();
    void rgbChanged(int);
    void rgbNo();
    void rgbYes();
    void selToLeft();
    void selToRight();
    void corToLeft();
    void corToRight();
    void colorClicked(uchar index, bool set);
    void pal1SelChanged();
    void pal2SelChanged();
    void pal1Changed();
    void pal2Changed();
    void imgSelChanged(int i);
    void palSelChanged(int p);

protected:
    // The user's choices; tests answer them without windows. An invalid
    // colour or an empty name means cancelled.
    virtual QColor askColor(const QColor &initial, const QString &title);
    virtual QString askOpenFile(const QString &title, const QString &folder, const QString &filter);
    virtual QStringList askOpenFiles(const QString &title, const QString &folder, const QString &filter);
    virtual QString askSaveFile(const QString &title, const QString &folder, const QString &filter);
    // Called after file `done` of a batch went through; false stops the batch.
    virtual bool keepGoing(QProgressDialog &progress, int done);

private:
    void buildForm();
    void createActions();
    void transferIcons();
    QAction *makeAction(const char *name, uint id, const char *slot, QToolButton *button, bool checkable = false);
    bool leftActive() const;
    void showColors(const QRGBPal &colours, bool always);
    void sideChanged(QPaletteWidget *grid, QImageWidget *image, bool active);
    void sideSelectionChanged(QPaletteWidget *grid, bool active);
    void makeActive(QPaletteWidget *grid, QImageWidget *image);
    void applyPreview(bool hueSat, bool rgb);
    void sendColours(QPaletteWidget *from, QPaletteWidget *to);
    void sendSelection(QPaletteWidget *from, QPaletteWidget *to);
    void pickColour(QPaletteWidget *grid, ushort index);
    QRGBPal activeColours() const;
    QString folder(const char *key) const;
    void rememberFolder(const char *key, const QString &file);
    void warn(const QString &title, const QString &text);
    // What a side shows now exists outside the dialog as well.
    void keepColours(const QPaletteWidget *grid);
    void keepImage(const QImageWidget *image);

    QMap<QString, QString> *m_folders;
    QSprites *m_sprites;
    bool m_previewEnabled = true;
    bool m_hueSatActive = false;
    bool m_rgbActive = false;
    QPaletteWidget *m_leftPalette = nullptr;
    QPaletteWidget *m_rightPalette = nullptr;
    QPaletteWidget *m_activePalette = nullptr;
    QImageWidget *m_leftImage = nullptr;
    QImageWidget *m_rightImage = nullptr;
    QImageWidget *m_activeImage = nullptr;
    QRGBPal m_backup;
    // What each side (left, right) last took in or gave out, to tell what
    // closing would lose.
    QRGBPal m_keptColours[2];
    QImage m_keptImages[2];
    QActionManager *m_actionManager = nullptr;
    QColor m_maskColor = Qt::magenta;
    QColor m_gradientStart = Qt::black;
    QColor m_gradientEnd = Qt::white;

    // The form.
    QMap<QString, QToolButton *> m_buttons;
    QComboBox *m_effects = nullptr;
    QCheckBox *m_mask = nullptr;
    QSlider *m_hueHue = nullptr;
    QSlider *m_hueSat = nullptr;
    QSlider *m_rgbR = nullptr;
    QSlider *m_rgbG = nullptr;
    QSlider *m_rgbB = nullptr;
    QRadioButton *m_charOpt = nullptr;
    QRadioButton *m_imgpalOpt = nullptr;
    QScrollBar *m_imgSel = nullptr;
    QScrollBar *m_palSel = nullptr;
    QLabel *m_imgSelLb = nullptr;
    QLabel *m_palSelLb = nullptr;
    QScrollArea *m_charArea = nullptr;
    QScrollArea *m_imgpalArea = nullptr;
    QHBoxLayout *m_palLay = nullptr;
};

#endif // PALEDITOR_H
