#ifndef QINTERFACEWORKSPACE_H
#define QINTERFACEWORKSPACE_H

#include <QObject>

class QEditorHost;
class QProject;
class QTranslationUnit;
class QWidget;

// The large view in the middle of the window that main editors share
// (text 0, graphic 1).
class QInterfaceWorkspace : public QObject
{
    Q_OBJECT
public:
    // host: the shell it works in; null: made alone (it then registers,
    // shows and asks nothing).
    explicit QInterfaceWorkspace(QEditorHost *host);

    virtual int index() const = 0;
    virtual const char *name() const = 0;
    virtual QWidget *widget() const = 0;    // put into the controller's workspace stack
    // The widget that takes the keys when an editor of this workspace
    // becomes current; null: none.
    virtual QWidget *keyboardWidget() const { return widget(); }
    virtual void activate();
    virtual void deactivate();
    virtual void applyConfig() = 0;
    virtual void setProject(QProject *project) = 0;
    virtual void retranslate(QTranslationUnit &unit) = 0;

    bool isActive() const { return m_active; }
    // The shell it was made in; null: none.
    QEditorHost *host() const { return m_host; }

public slots:
    virtual void statusClicked() {}
    virtual void zoomActual() = 0;
    virtual void zoomIn() = 0;
    virtual void zoomOut() = 0;

protected:
    bool m_active = false;

private:
    QEditorHost *m_host;
};

#endif // QINTERFACEWORKSPACE_H
