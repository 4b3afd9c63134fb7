#ifndef THROWCREATOR_H
#define THROWCREATOR_H

#include <QSet>
#include <QString>

#include <functional>

class QProject;
class QWidget;
class ThrwDlg;
struct ThrowData;

// The states editor's throw command: ThrwDlg, then the script "common/Throw"
// turning the throw into state controllers.
namespace ThrowCreator {

// Shows the dialog for the project, its first state number set to free
// ones (proposedThrow), and gives the text of the throw; empty when the
// dialog was closed or the script failed (said in a box). Numbers that are
// taken or the engine's are used only when the user agrees; Cancel at that
// question goes back to the dialog as the user left it.
QString create(QWidget *parent, QProject *project);

// The state numbers the project's state and command files define.
QSet<int> definedStates(const QProject *project);
// True for a number of the states every character shares through the
// engine's common state file: the special states below 0, 0 to 199 and
// 5000 to 5999 (the ranges the engine's reference keeps for them). A
// character's own state of such a number replaces the engine's.
bool isCommonState(int number);
// The first number from `from` on that starts three numbers none of which
// is in `taken` or a common state.
int firstFreeThrow(const QSet<int> &taken, int from);
// The first state of a new throw for the project: the first free three from
// 800 on, where the engine's sample character keeps its throw.
int proposedThrow(const QProject *project);

// The throw's text from the script's function "makeThrow"; empty, with the
// error said in a box, when the script fails or gives no text.
QString scriptText(const ThrowData &data);

// Answers the dialog in place of the user (tests): called with the built
// dialog, it returns its result. Empty: the dialog runs modally.
void setDialogHook(std::function<int(ThrwDlg &)> hook);

} // namespace ThrowCreator

// Installs the throw command into the states editor.
void installThrowCreator();

#endif // THROWCREATOR_H
