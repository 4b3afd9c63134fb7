#ifndef QLUASYNTAXHIERARCHY_H
#define QLUASYNTAXHIERARCHY_H

#include "text/qsyntaxhierarchy.h"

// Least Lua outline (an empty root, no values); the full language support replaces it.
class QLuaSyntaxHierarchy : public QSyntaxHierarchy
{
    Q_OBJECT
public:
    explicit QLuaSyntaxHierarchy(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void rebuild(const QString &text) override;
    int lineNumber(const QModelIndex &index) const override;
    QModelIndex indexForLine(int line) const override;
    bool sectionExists(const QString &section) const override;
    QString findValue(const QString &section, const QString &key) const override;
    void setMode(int mode) override;

    // Whether the last rebuild started a root (it does for any text that is not empty).
    bool hasRoot() const { return m_hasRoot; }

private:
    bool m_hasRoot = false;
};

#endif // QLUASYNTAXHIERARCHY_H
