#ifndef QSYNTAXHIERARCHY_H
#define QSYNTAXHIERARCHY_H

#include <QAbstractItemModel>
#include <QString>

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

protected:
    int m_mode = 0;
};

#endif // QSYNTAXHIERARCHY_H
