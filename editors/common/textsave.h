#ifndef TEXTSAVE_H
#define TEXTSAVE_H

class QString;
class QSyntaxTextEditor;

// Writes a project text to `path` as the text editors' Save and Save as do
// (`asUtf8`: in UTF-8 rather than its own code page); a failure is said in a
// box titled `title`. False when the text was not written (null text too).
bool saveTextOrSay(QSyntaxTextEditor *text, const QString &path, bool asUtf8, const QString &title);

#endif // TEXTSAVE_H
