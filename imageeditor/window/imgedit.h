#ifndef IMGEDIT_H
#define IMGEDIT_H

#include "imaging/qrgba.h"

#include <QImage>
#include <QItemSelection>
#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class ImgEditPalette;
class QAction;
class QActionGroup;
class QActionManager;
class QComboBox;
class QDockWidget;
class QImageCanvas;
class QImageLayer;
class QImageRender;
class QListView;
class QMenu;
class QPaletteWidget;
class QProject;
class QRenderWidget;
class QSpinBox;
class QToolBar;
class QUndoStack;
class QSprite;
class QSprites;

// The layered image editor: a window of its own that edits one picture of
// layers over 256 colours with the nine tools and undo. The sprites editor
// creates it once, shows it on the current sprite and receives the picture
// back through setSprite(); besides, it opens and saves image files, steps
// to the neighbouring sprites, opens a whole group as layers and writes layers
// into the archive as new or replaced sprites.
//
// Every command that makes or resizes the canvas checks the size first and
// refuses a picture too large to hold with a message; every save says when it
// failed. Nothing the user typed reaches the document unchecked.
class ImgEdit : public QMainWindow
{
    Q_OBJECT

public:
    explicit ImgEdit(QWidget *parent = nullptr);
    ~ImgEdit() override;

    void retranslate();
    void updateIcons();

    // The project whose sprite archive the window edits; null: none (the
    // sprite commands then do nothing).
    void setProject(QProject *project);
    QProject *project() const;

    // Replaces the picture by `image` as one layer named `name`, with a fresh
    // undo history. False, with a message and the old picture kept, for a null
    // image or one too large for the editor.
    bool loadImage(const QImage &image, const QString &name);
    // A blank picture (index 0, or transparent black) named "Background".
    bool newImage(int width, int height, QImage::Format format);

    // The commands past their dialogs; false, with a message, when the values
    // are refused or the canvas cannot be made.
    bool applyProperties(QImage::Format format, QSize size);
    bool applyResize(QSize size, int filter);
    bool applyRotate(double degrees, int filter);
    // New colours for the palette, remapping the layers to them when `adapt`;
    // the colours and the remap are one undo step.
    void applyPalette(const QRGBPal &colours, bool adapt);

    // The colours of Palette > New and of an indexed picture without colours.
    static QRGBPal defaultPalette();
    // Reads "…<group>, <index>" at the end of a layer name; false when the
    // name does not end that way or a number passes 65535.
    static bool layerNameItem(const QString &name, uint &group, uint &index);

    QImageRender *render() const { return m_render; }
    QImageCanvas *canvas() const;
    QRenderWidget *view() const { return m_view; }
    QListView *layerList() const { return m_layersList; }
    QPaletteWidget *paletteGrid() const { return m_paletteGrid; }
    ImgEditPalette *palette() const { return m_palette; }
    QActionManager *actionManager() const { return m_actions; }
    QAction *action(const char *name) const;
    QComboBox *blendBox() const { return m_blending; }
    QSpinBox *opacityBox() const { return m_opacity; }
    QPoint axis() const { return m_axis; }
    void setAxis(QPoint axis) { m_axis = axis; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    bool spriteLink() const { return m_spriteLink; }
    // True when the picture changed since it was loaded or last saved (into
    // a sprite or a file): closing the window would lose that.
    bool hasUnsavedChanges() const;
    void setSpriteLink(bool on) { m_spriteLink = on; }

signals:
    // The flattened picture for the sprites editor's current sprite.
    void setSprite(QImage &image);
    void closed();
    void setLayerBlending(int position);
    void setLayerOpacity(int percent);

public slots:
    void fmtChanged();
    void toolChanged(QAction *action);
    void layerChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void fileNew();
    void fileOpen();
    void fileOpenGrp();
    void fileOpenPrev();
    void fileOpenNext();
    void fileSave();
    void fileSaveAs();
    void fileSaveSprGrp();
    void fileSaveSprNew();
    void editUndo();
    void editRedo();
    void editCut();
    void editCopy();
    void editPaste();
    void viewOrig(bool on);
    void viewCenter();
    void viewZoomActual();
    void viewZoomOut();
    void viewZoomIn();
    void selAll();
    void selNone();
    void selInv();
    void imgProps();
    void imgSize();
    void imgRotate();
    void imgFlipH();
    void imgFlipV();
    void imgCrop();
    void layerBlending(int position);
    void layerOpacity(int percent);
    void layerAdd();
    void layerAddSpr();
    void layerDel();
    void layerClone();
    void layerMergeVis();
    void layerMergeAll();
    // Moves the current layer one row towards the top or the bottom of the
    // stack as one undo step; nothing at that end or without a current layer.
    void layerMoveUp();
    void layerMoveDown();
    void palNew();
    void palOpen();
    void palSave();
    void palEdit();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void buildActions();
    QAction *makeAction(const char *name, uint id, const char *slot, bool checkable = false);
    QSprites *sprites() const;
    // Loads the sprite at the archive's current position; false when it
    // yields no image.
    bool loadSprite(QSprite *sprite);
    void selectRow(int row);
    // Keeps the current layer in the list after any change of it.
    void syncCurrentLayer();
    // Enables the move commands for where the current layer lies.
    void updateLayerMoves();
    void moveCurrentLayer(int step);
    void afterDocumentChange();
    // Runs an image command as one undo macro named `name`: `op` changes the
    // canvas and moves the axis it is given; a moved axis is recorded in the
    // macro beside the pixels. False when `op` failed; what it recorded is
    // taken back.
    bool imageStep(const QString &name, const std::function<bool(QPoint &axis)> &op);
    // Removes the step just closed when it is a macro that holds nothing (a
    // save or image command that changed nothing); true when it did.
    static bool dropEmptyStep(QUndoStack *undo);
    // The palette grid's colours were reordered by a drag from `from` to `to`.
    void colourMoved(ushort from, ushort to);
    bool askAdaptImage();
    void pasteLayer(const QImage &image, const QString &name);
    bool copyClip(QImage &clip, QImage *rest);
    bool writeImage(const QString &path);
    void refused(const QString &text);
    // Replaces the visible layers (or all of them) by their composition, as
    // one undo step.
    void mergeLayers(bool visibleOnly);
    // Sides the canvas accepts: what the archive can hold, within the
    // editor's memory bound.
    static bool sizeAllowed(QSize size, QImage::Format format);
    QMap<QString, QString> *folders();

    QActionManager *m_actions = nullptr;
    QActionGroup *m_toolGroup = nullptr;
    QAction *m_toolActions[9] = {};
    QMenu *m_menuOpenFrom = nullptr;
    QMenu *m_menuSaveAs = nullptr;
    QMenu *m_menuRotation = nullptr;
    QMenu *m_menuFile = nullptr;
    QMenu *m_menuEdit = nullptr;
    QMenu *m_menuView = nullptr;
    QMenu *m_menuSelect = nullptr;
    QMenu *m_menuImage = nullptr;
    QMenu *m_menuLayer = nullptr;
    QMenu *m_menuPalette = nullptr;
    QAction *m_layerUp = nullptr;
    QAction *m_layerDown = nullptr;
    QToolBar *m_toolBar = nullptr;
    QDockWidget *m_layerDock = nullptr;
    QDockWidget *m_palDock = nullptr;
    QComboBox *m_blending = nullptr;
    QSpinBox *m_opacity = nullptr;
    QListView *m_layersList = nullptr;
    QPaletteWidget *m_paletteGrid = nullptr;
    QRenderWidget *m_view = nullptr;
    QImageRender *m_render = nullptr;
    ImgEditPalette *m_palette = nullptr;
    QPointer<QProject> m_project;
    // Where the palette editor remembers folders when no project is set.
    QMap<QString, QString> m_ownFolders;
    bool m_layerSignalsOn = true;
    bool m_spriteLink = false;
    bool m_syncing = false;
    QString m_fileName;
    QPoint m_axis;
};

#endif // IMGEDIT_H
