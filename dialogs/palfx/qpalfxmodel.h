#ifndef QPALFXMODEL_H
#define QPALFXMODEL_H

#include "palfx/palfxparams.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The PalFX templates: small XML files of PalFX parameters, one per name,
// from the program's shipped folder and the user's own folder (a user file
// stands in for a shipped one of the same name). The list shows each name
// translated; the file behind a row is kept as found, whatever the case of
// its suffix.
class QPalFXModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // What reading a template came to.
    enum ReadResult {
        Read,        // its values are in the parameters
        NotTemplate, // missing, unreadable, empty, or another root: nothing changed, error says which
        Malformed    // broken XML after the root: nothing changed, error says where
    };

    // folder: the shipped templates; userFolder: the user's (empty: none).
    QPalFXModel(QObject *parent, const QString &folder, const QString &userFolder = QString());

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The name a row stands for (untranslated); empty for a row out of range.
    QString name(int row) const;
    // The file of a row; empty for a row out of range.
    QString path(int row) const;
    // The row of a name; -1 when it is not listed.
    int row(const QString &name) const;
    // Lists the folders again (after a save).
    void reload();

    QString userFolder() const { return m_userFolder; }

    // Reads a template over params: each element sets only what it names,
    // a later one over an earlier one, values held into their ranges. On a
    // file that is no template or is broken, params stay exactly as they were
    // and error, when given, says why.
    static ReadResult readTemplate(const QString &path, PalFXParams &params, QString *error = nullptr);
    // Writes every value of params as a template at path, replacing a file
    // only once the new one is whole. False with error set when it failed.
    static bool writeTemplate(const QString &path, const PalFXParams &params, QString *error = nullptr);
    // Whether name can be a template's file name in a folder: not empty, no
    // folder separators, not starting with a dot.
    static bool isValidName(const QString &name);

private:
    struct Entry
    {
        QString name;
        QString path;
    };

    QString m_folder;
    QString m_userFolder;
    QList<Entry> m_entries;
};

#endif // QPALFXMODEL_H
