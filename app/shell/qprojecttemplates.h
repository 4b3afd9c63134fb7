#ifndef QPROJECTTEMPLATES_H
#define QPROJECTTEMPLATES_H

#include <QString>

class QProject;
class QWidget;

// What Project > New asks of the scripting engine, which lies above the shell:
// the program installs one at start-up. Without one, every new project
// starts empty.
class QProjectTemplates
{
public:
    virtual ~QProjectTemplates();

    // Lets the user choose a template; false when the choice was cancelled.
    // name receives "folder/template", or an empty text for an empty project.
    virtual bool choose(QWidget *parent, QString &name) = 0;
    // Fills the new, not yet connected project from the template of that
    // name; false when the project is to be dropped (any message shown).
    virtual bool fill(QWidget *parent, const QString &name, QProject *project) = 0;

    // The installed chooser; null when none. Not owned.
    static QProjectTemplates *instance();
    static void setInstance(QProjectTemplates *templates);
};

#endif // QPROJECTTEMPLATES_H
