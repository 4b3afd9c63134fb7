#ifndef QINTERFACEWORKSPACE_H
#define QINTERFACEWORKSPACE_H

#include <QObject>

class QProject;
class QTranslationUnit;
class QWidget;

// The large view in the middle of the window that main editors share
// (text 0, graphic 1).
class QInterfaceWorkspace : public QObject
{
    Q_OBJECT
public:
    QInterfaceWorkspace();

    virtual int index() const = 0;
    virtual const char *name() const = 0;
    virtual QWidget *widget() const = 0;    // put into the controller's workspace stack
    virtual void activate();
    virtual void deactivate();
    virtual void applyConfig() = 0;
    virtual void setProject(QProject *project) = 0;
    virtual void retranslate(QTranslationUnit &unit) = 0;

    bool isActive() const { return m_active; }

public slots:
    virtual void statusClicked() {}
    virtual void zoomActual() = 0;
    virtual void zoomIn() = 0;
    virtual void zoomOut() = 0;

protected:
    bool m_active = false;
};

#endif // QINTERFACEWORKSPACE_H
