/*
 * Declares an outline without rows or state, which lets a processor return a real object from
 * hierarchy() where a text has no structure.
 */
#ifndef QNULLSYNTAXHIERARCHY_H
#define QNULLSYNTAXHIERARCHY_H

#include "text/qsyntaxhierarchy.h"

// The outline of plain text: always empty.
class QNullSyntaxHierarchy : public QSyntaxHierarchy
{
    Q_OBJECT
public:
    explicit QNullSyntaxHierarchy(QObject *parent = nullptr);
    ~QNullSyntaxHierarchy() override;

    // Invalid for every row and column, in line with a rowCount() of 0.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void rebuild(const QString &text) override;
    // The 0 it returns is a filler, as no valid index comes from this model.
    int lineNumber(const QModelIndex &index) const override;
    QModelIndex indexForLine(int line) const override;
    bool sectionExists(const QString &section) const override;
    QString findValue(const QString &section, const QString &key) const override;
};

#endif // QNULLSYNTAXHIERARCHY_H
