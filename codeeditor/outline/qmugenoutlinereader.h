#ifndef QMUGENOUTLINEREADER_H
#define QMUGENOUTLINEREADER_H

#include <QString>

class QTextDocument;
struct QMugenOutlineNode;
struct QMugenVarNode;

// Reading an engine-language text into the outline's two trees, on any
// thread: the sections with their keys and controllers, and the variables
// with the state definitions that use them.

// Numbers of variables the engine gives a player.
constexpr int OutlineIntegerVariables = 60;
constexpr int OutlineFloatVariables = 40;

// The text an outline is built from, copied on the window's thread. It is
// held as UTF-8 in the buffer of its own copy, shrunk: half the room for the
// usual ASCII text. The build turns a piece at a time back into UTF-16. A
// text that cannot be packed so stays a QString.
struct QMugenOutlineText
{
    // UTF-16, or the UTF-8 bytes of utf8Size when wide is not set.
    QString text;
    qsizetype utf8Size = 0;
    bool wide = false;
    bool empty = true;

    // The UTF-8 bytes, valid while this lives.
    QByteArray utf8() const
    {
        return QByteArray::fromRawData(reinterpret_cast<const char *>(text.constData()), utf8Size);
    }

    static QMugenOutlineText of(const QString &text)
    {
        QMugenOutlineText copy;
        copy.text = text;
        copy.wide = true;
        copy.empty = text.isEmpty();
        return copy;
    }

    static QMugenOutlineText of(const QTextDocument &document);
};

// Reads text into two empty roots; uniqueCommands gets the number of distinct
// command names. Nodes come from the shared pools when pooled (the window's
// thread only), from the heap otherwise.
void buildOutlineTrees(const QMugenOutlineText &text, QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot,
                       int *uniqueCommands, bool pooled);

// Frees the rows below both roots, back to the pools or to the heap; the
// roots stay, childless.
void clearOutlineChildren(QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, bool pooled);

#endif // QMUGENOUTLINEREADER_H
