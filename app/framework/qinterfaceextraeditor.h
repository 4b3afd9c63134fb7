#ifndef QINTERFACEEXTRAEDITOR_H
#define QINTERFACEEXTRAEDITOR_H

#include <QObject>

class QProject;
class QTranslationUnit;

// A side editor of the right panel (organizer 0, palettes 1, thumbnails 2).
class QInterfaceExtraEditor : public QObject
{
public:
    QInterfaceExtraEditor();

    virtual int index() const = 0;
    virtual const char *name() const = 0;
    virtual bool isModified() const = 0;
    virtual void activate(bool connect);
    virtual void deactivate();
    virtual void applyConfig() = 0;
    virtual void setProject(QProject *project) = 0;
    virtual int actionId() const = 0;    // caption id of the right panel's title
    virtual void retranslate(QTranslationUnit &unit) = 0;

    bool isActive() const { return m_active; }

protected:
    bool m_active = false;
};

#endif // QINTERFACEEXTRAEDITOR_H
