#ifndef QSYNTAXHIERARCHY_H
#define QSYNTAXHIERARCHY_H

#include <QAbstractItemModel>
#include <QString>

class QTextDocument;

// The outline of a text document, held by its syntax processor.
class QSyntaxHierarchy : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit QSyntaxHierarchy(QObject *parent = nullptr);
    ~QSyntaxHierarchy() override;

    int mode() const { return m_mode; }

    // Rebuilds the outline from the whole text.
    virtual void rebuild(const QString &text) = 0;
    // Rebuilds the outline after a pause in typing. An outline that takes
    // long to build reads the text on another thread and takes the result
    // on this one when it is ready, emitting updated() and then
    // rebuiltLater(); a rebuild() in between wins over it. The base builds
    // at once.
    virtual void rebuildLater(const QString &text);
    // The same two from a document's text, which an outline may copy in a
    // more compact form than a whole QString. The base reads documentText().
    virtual void rebuildFromDocument(const QTextDocument &document);
    virtual void rebuildLaterFromDocument(const QTextDocument &document);
    // The text of a document as outlines read it: the raw text (no-break
    // spaces and the like kept) with line feeds between its lines.
    static QString documentText(const QTextDocument &document);
    // Whether a rebuildLater() has not delivered its outline yet.
    virtual bool rebuildPending() const;
    // Whether that outline is built and only waits to be taken.
    virtual bool rebuildReady() const;
    // Waits for a pending rebuildLater() and takes its outline now.
    virtual void finishRebuild();
    // The line an outline row stands for.
    virtual int lineNumber(const QModelIndex &index) const = 0;
    // The outline row of a line.
    virtual QModelIndex indexForLine(int line) const = 0;
    virtual bool sectionExists(const QString &section) const = 0;
    // The value of key in section; empty when either is missing.
    virtual QString findValue(const QString &section, const QString &key) const = 0;
    virtual void setMode(int mode);

signals:
    void updated();
    // After the outline of a rebuildLater() has been taken.
    void rebuiltLater();

protected:
    int m_mode = 0;
};

#endif // QSYNTAXHIERARCHY_H
