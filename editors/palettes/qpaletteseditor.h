#ifndef QPALETTESEDITOR_H
#define QPALETTESEDITOR_H

#include "framework/qinterfaceextraeditor.h"
#include "imaging/qrgba.h"
#include "palettes/remapdlg.h"
#include "qproject.h"
#include "sprites/qsprites.h"

#include <QMenu>

#include <QColor>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>

#include <functional>

class PalEditor;
class QAction;
class QActionManager;
class QFieldEdits;
class QImage;
class QInterfaceControl;
class QMenu;
class QPaletteWidget;
class QProject;
class QRGBPalette;
class QScrollBar;
class QSpritePalette;
class QSprites;
class RemapDlg;
struct QAddPaletteOptions;
struct QItemRange;
struct QPaletteChoice;
struct QSubItem;

// The palettes side panel (side editor 1): the palettes of the current
// project's sprite archive, one at a time in a palette grid, with the
// commands that add, delete, save, change and apply them, the remap table
// and the advanced palette editor. Grid edits are written back into the
// archive as undoable edits.
//
// The sprite canvas of the graphic workspace shows the palettes and picks
// colours: showPalette and pickModeChanged reach it while the panel is
// active, and its captured colours come back through colorCaptured(uchar).
class QPalettesEditor : public QInterfaceExtraEditor
{
    Q_OBJECT

public:
    explicit QPalettesEditor(QEditorHost *host);
    ~QPalettesEditor() override;

    int index() const override { return 1; }
    const char *name() const override { return "palettes"; }
    bool isModified() const override { return false; }
    void activate(bool connect) override;
    void deactivate() override;
    void applyConfig() override {}
    void setProject(QProject *project) override;
    int actionId() const override { return 116; }

    // Who takes a picture the advanced editor hands over for the sprites of
    // `sprites`: the editor that shows them, so that it and this panel show
    // what the picture brought. It returns false when it shows other sprites;
    // the panel then sets the picture on the current sprite itself. Null:
    // nobody, the panel always sets it.
    using ImageTaker = std::function<bool(QSprites *sprites, QImage &image)>;
    void setImageTaker(ImageTaker taker) { m_imageTaker = std::move(taker); }
    void retranslate(QTranslationUnit &unit) override;

    // Re-reads the palette count and shows the current position.
    void refresh();
    // Moves the panel to a palette position.
    void selectPalette(int position);

    QPaletteWidget *paletteView() const { return m_paletteView; }
    // Null while no palette is shown.
    QSpritePalette *currentPalette() const { return m_currentPalette; }
    QSprites *sprites() const { return m_sprites; }
    RemapDlg *remapDialog() const { return m_remapDialog; }
    QMenu *menu() const { return m_menu; }
    QAction *action(const char *name) const;
    // The widget of a named control of the panel; null for an unknown name.
    QWidget *controlWidget(const char *name) const;
    // The archive's current palette position.
    int position() const;

signals:
    void enabled(bool on);
    void setSelPos(int position);
    void setPosText(const QString &text);
    void setGroup(int group);
    void setNumber(int number);
    void setColorCount(ushort count);
    // The canvas should show its sprite with the palette at this position.
    void showPalette(int position);
    // The canvas should switch its colour picking on or off.
    void pickModeChanged(bool on);

public slots:
    void prevPal();
    void nextPal();
    void clear();
    void clearUnused();
    void add();
    void del();
    void delDupl();
    void open();
    void save();
    void switchCount();
    void remap();
    void undo();
    void redo();
    void switchColor();
    void pickColor(bool on);
    void setColor();
    void setSprPal();
    void setGrpPal();
    void advanced();
    void selPosChanged(int position);
    void prevGrp();
    void grpChanged(int group);
    void nextGrp();
    void numChanged(int number);
    void remapChanged(const QModelIndex &from, const QModelIndex &to);
    void changed();
    // A colour picked on the canvas joins the grid's selection.
    void colorCaptured(uchar index);
    void colorDblClicked(ushort index);
    void colorMoved(ushort from, ushort to);
    // Colours from the advanced editor, stored under a group and index the user names.
    void setPalette(QRGBPal *colours);
    // An image from the advanced editor for the archive's current sprite.
    void setSprite(QImage &image);

protected:
    // The user's choices; tests answer them without windows. Empty, invalid
    // or false means cancelled.
    virtual QStringList askOpenFiles(const QString &title, const QString &folder, const QString &filter);
    virtual QString askOpenFile(const QString &title, const QString &folder, const QString &filter);
    virtual QString askSaveFile(const QString &title, const QString &folder, const QString &filter);
    virtual QColor askColor(const QColor &initial);
    virtual bool askAddOptions(bool showIncrement, bool allowReversed, QAddPaletteOptions &options);
    virtual bool askRange(int group, QItemRange &range);
    virtual bool askGroups(QList<int> &groups);
    virtual bool askPaletteChoice(const QSubItem &preset, QPaletteChoice &choice);
    virtual void runAdvanced(PalEditor &editor);

private slots:
    void showOnCanvas(int position);
    void pickOnCanvas(bool on);

private:
    QAction *makeAction(const QList<int> &scopes, const char *name, uint id, const char *slot, bool checkable,
                        bool needsPalette);
    void addControl(const char *name, QInterfaceControl *control);
    void makeSpritesCurrent();
    bool validPosition() const;
    QWidget *window() const;
    QString projectFolder() const;
    QString paletteFilter() const;
    void warn(const QString &title, const QString &text);

    // The project and its parts may go while the panel stays.
    QPointer<QProject> m_project;
    QPointer<QSprites> m_sprites;
    // What the user types into the group or index field is one undo step.
    QFieldEdits *m_fieldEdits = nullptr;
    QPointer<QSpritePalette> m_currentPalette;
    QPaletteWidget *m_paletteView = nullptr;
    QRGBPalette *m_viewPalette = nullptr;
    QScrollBar *m_selector = nullptr;
    // Children of the main window, which may be destroyed before the panel.
    QPointer<RemapDlg> m_remapDialog;
    QPointer<QMenu> m_menu;
    QActionManager *m_actions = nullptr;
    QActionManager *m_ownActions = nullptr;
    QAction *m_pickAction = nullptr;
    QList<QAction *> m_created;
    QList<QPair<QString, QInterfaceControl *>> m_controls;
    bool m_ownControls = false;
    int m_updating = 0;
    int m_listedCount = -1; // the palette count refresh() last showed
    ImageTaker m_imageTaker;
};

#endif // QPALETTESEDITOR_H
