#ifndef QSPRITESEDITOR_H
#define QSPRITESEDITOR_H

#include "common/qlisteditor.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QFieldEdits;
class ImgEdit;
class QImage;
class QMenu;
class QSpritesEditorData;
class QOrganizableObject;
class QPalettesEditor;
class QProject;
class QSprite;
class QSprites;
class QSprRender;
struct QAddSpriteOptions;
struct QItemRange;
struct QSpriteImportSelection;

// The editor of a project's sprite archive (editor 1): it drives the graphic
// workspace's canvas in sprite mode, owns the Sprites menu and its panel
// controls, and carries out every archive command through the archive's own
// operations, so each change is one step of the archive's undo stack.
class QSpritesEditor : public QListEditor
{
    Q_OBJECT
public:
    explicit QSpritesEditor(QEditorHost *host);
    ~QSpritesEditor() override;

    bool isModified() const override;
    void activate(bool connect) override;
    void deactivate() override;
    void setProject(QProject *project) override;
    // Checks "spr_frame_spr" from the setting "switch_frame_spr".
    void initialize() override;
    void retranslate(QTranslationUnit &unit) override;
    void navigateTo(int file, int position, int kind) override;

    QSprites *sprites() const { return m_sprites; }
    // The onion state of the current archive; null without an archive.
    QSpritesEditorData *editorData() const;

    // The text the panel shows for the current sprite.
    static QString infoText(const QSprite *sprite);
    // The status-bar text of an archive version word: its four bytes from
    // the top one down, "Version: 2.0.1.0".
    static QString versionText(uint version);
    // The checkable "spr_frame_spr"; null without a shell.
    QAction *frameAction() const { return m_frameAction; }

    // The index of the first sprite after (backward: before) from whose
    // label matches text; with the whole list when from is -1 (forward) or
    // the count (backward). -1 when none. An invalid regular expression
    // matches nothing; check it with findPatternError first.
    int searchSprite(int from, const QString &text, bool regExp, bool backward) const;
    // Empty when the pattern can be used; otherwise why not.
    static QString findPatternError(const QString &text, bool regExp);

    // Adds the image files after the current sprite (the add command past
    // its file dialog). options null: every file with its own palette and
    // index 0, 1, 2...; otherwise the add dialog's choices. Files that do not
    // load are skipped and reported by name. The count of sprites added.
    int addFiles(const QStringList &files, const QAddSpriteOptions *options);

    // The canvas; null when there is no graphic workspace.
    QSprRender *renderer() const { return m_renderer; }
    // The image editor window, made on first use with the main window as its
    // parent; null before.
    ImgEdit *imageEditor() const;

    // Exchange with files and other projects (the commands past their
    // dialogs). saveImages writes the range's images (aligned: on the common
    // canvas of the group, or of all sprites) and, aligned, offers the axis
    // file; it stops at the first file that cannot be written and says which.
    // The count of images written.
    int saveImages(const QString &path, const QItemRange &range, bool aligned);
    // The file of one sprite of a range saved under `chosen`:
    // "<folder>/<base>_<group>-<index>.<suffix>". Empty when the name would
    // not lie in the chosen file's folder.
    static QString rangeFileName(const QString &chosen, uint group, uint index);
    // The archive writes and reports; true when all was written.
    bool exportTo(const QString &path, bool all, int group);
    // Imports the program's own list after the shown sprite and shows the
    // first sprite imported. False when the list could not be read.
    bool importList(const QString &path);
    // Copies the chosen sprites of another open project after the shown
    // sprite as one undo step and says how many; the count.
    int importFrom(const QSpriteImportSelection &choice);
    // Adds each region of the sheet as a sprite after the shown one, numbered
    // from group,index on (taken indexes are passed over), with its axis at
    // the bottom centre, as one undo step. The count added.
    int addSheetRegions(const QImage &sheet, const QList<QRect> &regions, int group, int index);

public slots:
    void clear() override;
    void open() override;
    void save() override;
    void saveAs() override;
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void find(const QString &text, const QQuickFindOptions &options) override;
    void replace(const QString &text, const QString &replacement, const QQuickFindOptions &options,
                 bool all) override;

    void definePos(int position);
    void updateSel();
    void orderMustBeChanged(QList<uint> positions);
    void dataSharing(QList<uint> &positions);
    void axisChanged(QPoint axis);
    void cursorChanged(QPoint point);
    void orgChanged(bool palettes);
    QOrganizableObject *orgObject(bool palettes);
    void prevSpr();
    void nextSpr();
    void add();
    void del();
    void openImg();
    void saveImg();
    void saveImgAlign();
    void fileExport();
    void fileImport();
    void projImport();
    void sheetImport();
    void alignTools();
    void crop();
    void imgEditor();
    // A new image for the current sprite (the image editor's and the advanced
    // palette editor's Save); an empty archive gets a sprite first.
    void setSprite(QImage &image);
    // Sets the image on the current sprite, asking for its palette when the
    // image's colours are not the sprite's own.
    void changeSprite(QImage &image);
    void imgEditClosed();
    void splitRGB();
    void duplicate();
    void delGroup();
    void renameGroup();
    void selPosChanged(int position);
    void prevGrp();
    void grpChanged(int group);
    void nextGrp();
    void numChanged(int number);
    void xChanged(int x);
    void yChanged(int y);
    void axisLeft();
    void axisUp();
    void axisRight();
    void axisDown();
    void decLoadChanged(bool on);
    void transChanged(bool on);
    void switchPalChanged(bool on);
    void onionSkinChanged(bool on);
    void onionSelPosChanged(int position);
    void alignTopLeft();
    void alignTopRight();
    void alignBotLeft();
    void alignBotRight();
    void alignTopCenter();
    void alignBotCenter();
    void alignCenterCenter();
    void alignCenterLeft();
    void alignCenterRight();
    // "Switch to the frame's sprite" toggled: while the editor is active it
    // is made current again, which shows the frame's sprite when checked.
    void frameSpr(bool on);

signals:
    void setX(int x);
    void setY(int y);
    void setDecLoad(bool on);
    void setSwitchPal(bool on);
    void setTrans(bool on);
    void setOnionSkin(bool on);
    void setOnionSelPos(int position);
    void setOnionText(const QString &text);

private:
    // Asks for the range and the file of a save of images, captioned by the
    // shell's action captionId, then saves; nothing without a shown sprite or
    // when the user cancels.
    void askAndSaveImages(uint captionId, const char *fallback, bool aligned);
    void createMenu();
    void createControls();
    void createExchangeActions();
    QAction *menuAction(const char *name, uint id, const char *slot, bool needsSprite);
    void refreshList();
    void updateOnionRange();
    void showAxis(QPoint axis);
    void showAxisX(int x);
    void showAxisY(int y);
    // The sprite shown; null when none.
    QSprite *shownSprite() const;
    bool fieldEditAllowed() const;
    void stepAxis(int dx, int dy);
    void align(int horizontal, int vertical);
    QString spriteFolder() const { return startFolder(QStringLiteral("spr_path")); }
    // The palettes side panel; null when the program has none (or only its
    // placeholder).
    QPalettesEditor *palettesPanel() const;
    // Has the palettes panel re-read the archive's palettes and show the
    // current one, so that it never acts on a palette it no longer shows.
    void refreshPalettesPanel() const;
    // The sprite of the canvas's animation frame becomes the current one
    // (activation with "spr_frame_spr" checked); nothing without a frame or
    // when the archive has no such sprite.
    void followFrameSprite();
    // The status fields the editor owns while it is current.
    void showStatusTexts(const QPoint *cursor);
    bool writeArchive(const QString &path, uint version);
    void connectArchive(bool on);

    QSprites *m_sprites = nullptr;
    // What the user types into one number or axis field is one undo step.
    QFieldEdits *m_fieldEdits = nullptr;
    QList<QAction *> m_spriteActions;
    QPointer<QAction> m_frameAction;
    QPointer<ImgEdit> m_imgEdit;
};

#endif // QSPRITESEDITOR_H
