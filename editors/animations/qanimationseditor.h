#ifndef QANIMATIONSEDITOR_H
#define QANIMATIONSEDITOR_H

#include "animations/animimport.h"
#include "animations/qanimationplayer.h"
#include "workspace/qtextdocumenteditor.h"

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTimer>

class AnimEditTxt;
class QAction;
class QAnimation;
class QAnimationFrame;
class QAnimations;
class QAnimSpriteWorkspace;
class QFieldEdits;
class QMenu;
class QOrganizableObject;
class QProject;
class QSprRender;

// The editor of a project's animations (editor 2). In visual mode it shows
// one animation at a time on the graphic workspace's canvas with named
// controls for the animation and its shown frame; in text mode the AIR text
// in the text workspace. Every visual edit writes the AIR text through the
// animation model, so the text's own undo holds visual and text edits alike.
class QAnimationsEditor : public QTextDocumentEditor
{
    Q_OBJECT
public:
    explicit QAnimationsEditor(QEditorHost *host);
    ~QAnimationsEditor() override;

    int index() const override { return 2; }
    const char *actionName() const override { return "editor_air"; }
    const char *name() const override { return "animations"; }
    bool isModified() const override;
    QMenu *menu() const override { return m_menu; }
    int panels() const override { return 7; }
    int workspaceIndex() const override;
    int fileType() const override { return 2; }
    void activate(bool connect) override;
    void deactivate() override;
    void applyConfig() override {}
    int projectTypes() const override { return 239; }
    void setProject(QProject *project) override;
    int actionId() const override { return 140; }
    void retranslate(QTranslationUnit &unit) override;
    void navigateTo(int file, int column, int line) override;
    // The AIR text; null without animations.
    QSyntaxTextEditor *document() const override;

    QAnimations *animations() const { return m_animations; }
    // The animation shown; null when none.
    QAnimation *shownAnimation() const;
    // The frame shown; null when none.
    QAnimationFrame *shownFrame() const;
    QSprRender *renderer() const { return m_renderer; }
    QAction *menuAction(const QString &name) const;
    // Where the GIF export starts: the remembered GIF folder, else the project's.
    QString gifFolder() const;
    // The animation's text page, made on the first call.
    AnimEditTxt *textDialog();

    // "%1 / %2 - %3 ticks": position from 1, count and the ticks up to the
    // frame's end (-1 once a frame on the way holds for good).
    static QString frameText(const QAnimation *animation, int frame);

    // Copies animations (and with them, on request, their sprites) from
    // another open project as the import dialog chose; the count imported.
    // A source that is not another open project imports nothing.
    int importAnimations(const animimport::Values &choice);

    // Playback: the clock runs 60 ticks a second on the wall clock; tests
    // call playTick themselves instead of waiting.
    bool isPlaying() const { return m_playing; }
    void playTick();
    // Ticks the clock has run since Play.
    qint64 ticksRun() const { return m_ticksRun; }
    const QAnimationPlayer &player() const { return m_player; }

    // The next animation (by list position, start itself not tested) whose
    // name contains the text, or whose action number equals it (with a
    // regular expression: contains a match); -1 when none or the pattern is
    // not valid. Matching is case-sensitive.
    int searchAnimation(int start, const QString &text, const QQuickFindOptions &options) const;

public slots:
    void clear() override;
    void open() override;
    void save() override;
    void saveAs() override;

    void definePos(int i);
    void updated(bool changed);
    void modified(bool on);
    void updateSel();
    void axisChanged(QPoint p);
    void txtModeChanged(bool on);
    // The list the organizer works on: the animations.
    QOrganizableObject *orgObject(bool);
    void orgChanged(bool);
    void animChanged();
    void editText();
    void saveGIF();
    void projImport();
    // Replaces the shown animation's text; an empty text is ignored.
    void updateFromText(const QString &text);
    void cursorChanged(QPoint p) override;

    void selPosChanged(int i);
    void frameSelPosChanged(int i);
    void prevAnim();
    void nextAnim();
    void prevFrame();
    void nextFrame();
    void add();
    void del();
    void duplicate();
    void numChanged(int v);
    void nameChanged(const QString &s);
    void frameAdd();
    void frameDel();
    void frameGrpChanged(int v);
    void frameNumChanged(int v);
    void frameXChanged(int v);
    void frameYChanged(int v);
    void frameTimeChanged(int v);
    void frameFlipChanged(int v);
    void frameTransChanged(int v);
    void frameSrcChanged(int v);
    void frameDstChanged(int v);
    void frameScaleXChanged(double v);
    void frameScaleYChanged(double v);
    void frameAngleChanged(double v);
    void frameLoopChanged(bool on);
    void frameIBlendChanged(bool on);
    void frameIOffsetChanged(bool on);
    void frameIScaleChanged(bool on);
    void frameIAngleChanged(bool on);
    void axisLeft();
    void axisUp();
    void axisRight();
    void axisDown();
    void frameAllTime();
    void frameAllFlip();
    void frameAllTrans();
    void frameAlign();
    void extraAxisChanged(QPoint p);
    void extraAxisMoved();

    void clsnAdd1Changed(bool on);
    void clsnAdd2Changed(bool on);
    void clsnModeExit();
    void clsnDel();
    void clsnDelAll();
    void clsnDelAllAnim();
    void clsnSwType();
    void clsnSwDef();
    void clsnPrev();
    void clsnAllInst();
    void cut() override;
    void copy() override;
    void paste() override;
    // In visual mode they work on the animations: find shows the next match,
    // replace sets the action number (a text of one to five digits) or the
    // name of the matches.
    void find(const QString &text, const QQuickFindOptions &options) override;
    void replace(const QString &text, const QString &replacement, const QQuickFindOptions &options,
                 bool all) override;

    void playChanged(bool);
    void stopChanged(bool);
    void forceStop();

signals:
    void enabled(bool on);
    void enabled2(bool on);
    void enableNew(bool on);
    void frameEnabled(bool on);
    void transEnabled(bool on);
    void setSelPos(int i);
    void setPosText(const QString &text);
    void setNumber(int v);
    void setName(const QString &s);
    void setFrameSelPos(int i);
    void setFramePosText(const QString &text);
    void setFrameGrp(int v);
    void setFrameNum(int v);
    void setFrameX(int v);
    void setFrameY(int v);
    void setFrameTime(int v);
    void setFrameFlip(int v);
    void setFrameTrans(int v);
    void setFrameSrc(int v);
    void setFrameDst(int v);
    void setFrameLoop(bool on);
    void setFrameScaleX(double v);
    void setFrameScaleY(double v);
    void setFrameAngle(double v);
    void setFrameIBlend(bool on);
    void setFrameIOffset(bool on);
    void setFrameIScale(bool on);
    void setFrameIAngle(bool on);

private:
    void createMenu();
    void createControls();
    // An action of the editor's menu, or of the sub-menu into (null: the
    // editor's menu itself).
    QAction *addMenuAction(const char *name, uint id, const char *slot, bool checkable, const char *enabler,
                           QMenu *into = nullptr);
    void refreshList();
    void refreshFrameRange();
    void syncTextCursor();
    void connectModel(bool on);
    // True when the field slots may write: active, not re-entered, a frame shown.
    QAnimationFrame *editableFrame() const;
    // Whether Source and Dest take input: a shown frame that adds, while
    // nothing plays. The frame alone decides, however it came to be shown.
    bool blendFieldsEnabled() const;
    // Brackets a field slot's edit of item (a frame, an animation) as one
    // macro: the changes one field sends for one item while the user types
    // into it join one undo step.
    void beginFieldEdit(const void *item);
    void endFieldEdit();
    void showFrameAgain();
    void selectSpritePalette();
    void moveAxis(int dx, int dy);
    void setInterFrame(int kind, bool on);
    bool engineIsNew() const;
    // Asks for an action number; false when cancelled.
    bool askNumber(int preset, int *value);
    void onPlayTimer();
    void removeBoxes(QAnimationFrame *f);
    void showDrawn();
    // Applies a replacement text to an animation.
    void replaceIn(QAnimation *a, const QString &replacement);
    // Gives the made text page the highlighting of the project's AIR text.
    void matchTextDialogHighlighting();

    QMenu *m_menu = nullptr;
    // The collision box commands, a sub-menu of m_menu: in the menu itself
    // there would be more entries than letters to reach them by.
    QMenu *m_clsnMenu = nullptr;
    AnimEditTxt *m_textDialog = nullptr;
    QSprRender *m_renderer = nullptr;
    QAnimSpriteWorkspace *m_workspace = nullptr;
    QProject *m_project = nullptr;
    QAnimations *m_animations = nullptr;
    int m_updating = 0;
    // Raised while a field slot's macro is open: its end re-shows nothing.
    int m_fieldEditing = 0;
    QFieldEdits *m_fieldEdits = nullptr;
    bool m_syncText = true;
    bool m_playing = false;
    bool m_activeInText = false;   // the mode of the last activation
    QAction *m_textModeAction = nullptr;
    QAction *m_playAction = nullptr;
    QAction *m_stopAction = nullptr;
    QAction *m_clsnAdd1Action = nullptr;
    QAction *m_clsnAdd2Action = nullptr;
    QList<QAction *> m_actions;
    QList<QMetaObject::Connection> m_connections;

    QAnimationPlayer m_player;
    QTimer m_playTimer;
    QElapsedTimer m_playClock;
    qint64 m_ticksRun = 0;
    qint64 m_rateStart = 0;
    qint64 m_rateTicks = 0;
    double m_rate = 60.0;
    // The status text of the rate m_rateTextOf; empty: none made yet.
    QString m_rateText;
    double m_rateTextOf = 0.0;
};

#endif // QANIMATIONSEDITOR_H
