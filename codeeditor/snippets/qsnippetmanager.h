#ifndef QSNIPPETMANAGER_H
#define QSNIPPETMANAGER_H

#include "core/qlayeredfolder.h"

#include <QAbstractListModel>
#include <QPair>
#include <QStringList>

#include <functional>

class QDialog;
class QXmlParser;
class QWidget;

// The code snippets: XML files of the shipped folder and of the user's own
// (which replaces a shipped snippet of the same name and takes the ones the
// user saves), each a piece of engine text with fields that the user fills
// in a dialog before the text is inserted. Every "@name" placeholder of the
// code is replaced by the value of field "name".
class QSnippetManager : public QAbstractListModel
{
    Q_OBJECT
public:
    // Runs a field dialog; returns its result code. Tests fill the dialog here.
    using DialogRunner = std::function<int(QDialog &)>;

    // dialogParent: parent of the field dialogs (may be null); userFolder
    // empty: snippets are saved among the shipped ones.
    QSnippetManager(QWidget *dialogParent, const QString &folder, const QString &userFolder = QString());

    // Lists the folders again (every readable file, by complete base name,
    // each name once).
    void rescan();
    // The finished text of the snippet at row; empty when the row or its
    // ".xml" file is missing, the root is not "snippet", the dialog was
    // cancelled or there is no code.
    QString snippet(int row);
    // The finished text of snippet XML; name titles the dialog.
    QString expand(const QString &xml, const QString &name);
    // The translation source (a Qt ".ts" text, context "QSnippetManager") of
    // the texts a snippet shows: its name, each field's title and the titles
    // of an items field's values, each with the snippet's name as comment.
    // Snippet XML of another root gives a catalogue of the name alone; broken
    // XML shows the error box and gives what was read before the error.
    static QString translationSource(const QString &xml, const QString &name);
    // The snippet's file for a row; empty for a row outside the list.
    QString filePath(int row) const;
    QString folder() const { return m_folders.shipped(); }
    // Where the snippets the user saves go (made when missing).
    QString writableFolder() const { return m_folders.writableFolder(); }

    // Replaces the modal run of the field dialog; null restores exec().
    static void setDialogRunner(DialogRunner runner);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Replaces every whole "@name" placeholder: "@name" inside "@name2" is
    // another placeholder and stays.
    static void replacePlaceholder(QString &text, const QString &name, const QString &value);
    // Every field's placeholders (name, value) in one pass: the values put in
    // are not searched again, so a value that holds "@name" stays as typed.
    // The first entry of a name wins; entries with an empty name replace
    // nothing.
    static QString replacePlaceholders(const QString &text, const QList<QPair<QString, QString>> &values);

    // The text of a code element: each line trimmed and ended by a line feed;
    // an empty first or last line (the element's own line breaks) is dropped.
    static QString codeText(const QString &text);

private:
    QString expandReader(QXmlParser &parser, const QString &name);

    QLayeredFolder m_folders;
    QStringList m_names;
    QWidget *m_parent;
};

#endif // QSNIPPETMANAGER_H
