#ifndef QPRESETTARGET_H
#define QPRESETTARGET_H

#include <functional>

class QActionManager;
class QInterfaceControl;
class QPanelWidget;
class QString;
class QToolbarInfo;
class QWidget;

// What a preset lays out: the controller's toolbar definitions, named
// controls and panels. Null answers mean "no such thing".
class QPresetTarget
{
public:
    virtual ~QPresetTarget();
    virtual QActionManager *actionManager() const = 0;
    virtual QToolbarInfo *toolbarDefinition(const QString &name) const = 0;
    virtual QInterfaceControl *control(const QString &name) const = 0;
    virtual void releaseControls() = 0;
    virtual void clearToolbarDefinitions() = 0;
    // The host widget of an editor ("sprites") or of a side editor ("palettes").
    virtual QWidget *editorHost(const QString &name) const = 0;
    virtual QWidget *extraHost(const QString &name) const = 0;
    virtual QPanelWidget *editorPanel() const = 0;
    virtual QPanelWidget *extraPanel() const = 0;
    // Puts `control` on `host`: `place` does it. The default runs it at once;
    // a target may keep it for later, provided it runs the kept ones in the
    // order given, each before its host or the control's widgets are seen.
    virtual void placeControl(QWidget *host, QInterfaceControl *control, std::function<void()> place);
};

#endif // QPRESETTARGET_H
