#ifndef SCRIPTPROJECTTEMPLATES_H
#define SCRIPTPROJECTTEMPLATES_H

#include "shell/qprojecttemplates.h"

#include <functional>

class ProjDlg;

// Project > New's templates as the scripting engine gives them: ProjDlg to
// choose, then the template's function "template" run on the new project in
// a state of its own.
class ScriptProjectTemplates : public QProjectTemplates
{
public:
    bool choose(QWidget *parent, QString &name) override;
    bool fill(QWidget *parent, const QString &name, QProject *project) override;

    // Answers the chooser in place of the user (tests): called with the
    // built dialog, it returns the dialog's result. Empty: the dialog runs
    // modally.
    static void setChooserHook(std::function<int(ProjDlg &)> hook);
};

// Installs the program's one ScriptProjectTemplates as the shell's chooser.
void installProjectTemplates();

#endif // SCRIPTPROJECTTEMPLATES_H
