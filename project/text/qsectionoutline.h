#ifndef QSECTIONOUTLINE_H
#define QSECTIONOUTLINE_H

#include "text/qsyntaxhierarchy.h"

#include <QList>
#include <QPair>
#include <QString>

// The outline an engine-language text gets when the code editor installed no
// processor of its own (setSyntaxProcessorFactory): its sections and their key = value lines, enough
// for sectionExists() and findValue().
class QSectionOutline : public QSyntaxHierarchy
{
    Q_OBJECT
public:
    explicit QSectionOutline(QObject *parent = nullptr);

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

private:
    struct Section {
        QString name;
        int line = 0;
        QList<QPair<QString, QString>> entries; // key, value
    };
    QList<Section> m_sections;
};

#endif // QSECTIONOUTLINE_H
