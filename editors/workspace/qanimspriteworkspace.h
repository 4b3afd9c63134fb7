#ifndef QANIMSPRITEWORKSPACE_H
#define QANIMSPRITEWORKSPACE_H

#include "framework/qinterfaceworkspace.h"

#include <QPoint>
#include <QPointer>

#include <memory>

class ExAxisDlg;
class QAction;
class QProject;
class QSprRender;
class QSprites;
class QVBoxLayout;
class QWidget;

// The graphic workspace (workspace 1, "animsprites") that the sprites,
// animations and sounds editors show: it owns the sprite canvas and its host
// (raster or OpenGL by "use_opengl", replaced on every applyConfig with the
// view state kept), adds the canvas's View actions, keeps the extra-cross
// window and stores the view state in the settings when it goes.
//
// Until the graphic editors drive the canvas themselves, the workspace shows
// the current project's current sprite (sprite mode) or the frames of its
// animations (animation mode, while the animations editor is current), and
// Page Up / Page Down step through them (Ctrl: through the animations).
class QAnimSpriteWorkspace : public QInterfaceWorkspace
{
    Q_OBJECT
public:
    explicit QAnimSpriteWorkspace(QEditorHost *host);
    ~QAnimSpriteWorkspace() override;

    int index() const override { return 1; }
    const char *name() const override { return "animsprites"; }
    QWidget *widget() const override;
    // The canvas, which steps through sprites and frames with Page Up/Down.
    QWidget *keyboardWidget() const override { return m_view; }
    void activate() override;
    void deactivate() override;
    void applyConfig() override;
    void setProject(QProject *project) override;
    void retranslate(QTranslationUnit &unit) override;

    QSprRender *renderer() const { return m_renderer.get(); }
    // The host widget; replaced by applyConfig.
    QWidget *view() const { return m_view; }
    ExAxisDlg *extraDialog() const { return m_extraDialog; }
    QAction *viewAction(const QString &name) const;
    // Sprite mode shows sprite n of the archive; animation mode animation n
    // at frame 0. Past the end shows nothing.
    void showSprite(uint n);
    void showAnimation(uint animation, uint frame);
    // Steps to the next (+1) or previous (-1) sprite, frame or animation.
    void step(int delta, bool animations);
    // The sprite (group, index) of the animation frame the canvas showed
    // until the editor now current made it show sprites; false when it
    // showed no frame then.
    bool frameSpriteLeft(QPoint &sprite) const;

signals:
    // Page Up / Page Down moved to another sprite (sprite mode).
    void spriteStepped(uint position);
    // Page Up / Page Down moved to another animation or frame (animation
    // mode); the animations' shown positions hold where.
    void animationStepped();

public slots:
    void statusClicked() override;
    void zoomActual() override;
    void zoomIn() override;
    void zoomOut() override;
    void centerAxis();
    void showCross(bool);
    void showCLSN(bool);
    void showExtraCross(bool on);
    void showGuideLns(bool on);
    void extraCrossClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createView();
    void showExtraDialog(bool show);
    void reload();
    QAction *makeAction(const char *name, uint id, bool checkable, const char *slot);

    std::unique_ptr<QSprRender> m_renderer;
    QPointer<QWidget> m_container;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_view = nullptr;
    QProject *m_project = nullptr;
    QSprites *m_sprites = nullptr;
    QAction *m_sprCrossAction = nullptr;
    QAction *m_animCrossAction = nullptr;
    QAction *m_extraCrossAction = nullptr;
    QAction *m_rulersAction = nullptr;
    QAction *m_guideLinesAction = nullptr;
    QAction *m_attackAction = nullptr;
    QAction *m_collisionAction = nullptr;
    QAction *m_defaultClsn1Action = nullptr;
    QAction *m_defaultClsn2Action = nullptr;
    QAction *m_centerAction = nullptr;
    QPoint m_extraDialogPos;
    ExAxisDlg *m_extraDialog = nullptr;
    uint m_animation = 0;
    uint m_frame = 0;
    // See frameSpriteLeft; valid only when m_leftFrame is set.
    QPoint m_leftFrameSprite;
    bool m_leftFrame = false;
    QMetaObject::Connection m_spritesChanged;
    QMetaObject::Connection m_animationsUpdated;
};

#endif // QANIMSPRITEWORKSPACE_H
