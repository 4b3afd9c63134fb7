#include "common/textsave.h"
#include "core/quserprompt.h"
#include "enginetext/qsyntaxtexteditor.h"

#include <QCoreApplication>
#include <QDir>

bool saveTextOrSay(QSyntaxTextEditor *text, const QString &path, bool asUtf8, const QString &title)
{
    if (!text)
        return false;
    if (text->save(path, asUtf8, false))
        return true;
    if (QUserPrompt *prompt = QUserPrompt::instance())
        prompt->critical(title, QCoreApplication::translate("QTextFileEditor", "%1 was not saved.")
                                    .arg(QDir::toNativeSeparators(path)));
    return false;
}
