#ifndef QMUGENMODEL_H
#define QMUGENMODEL_H

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// One configured engine installation.
struct MugenEntry
{
    QString name;
    QString executable;
    QString parameters;
    QString icon; // image file; empty: the built-in engine image
};

// The program's settings: a map from lower_snake_case keys to values, built-in
// defaults overlaid with "/config.xml", and the list of engine installations,
// offered as a list model to the Options dialog. Code reads and writes the map
// by key; nothing is notified when a value changes.
class QMugenModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Starts from the built-in defaults with no engine. The first model made
    // becomes the program-wide one until it is destroyed.
    explicit QMugenModel(QObject *parent = nullptr);
    ~QMugenModel() override;

    // The program-wide settings; never null (a model of defaults stands in
    // when the program has made none, as in tests of other parts).
    static QMugenModel *instance();

    // Where the program keeps the user's own files (config.xml, shortcuts,
    // history, and the colour sets, snippets and templates the user makes):
    // the user's configuration folder (on Linux $XDG_CONFIG_HOME/Zandrel,
    // else ~/.config/Zandrel), made when missing, whatever the program folder
    // allows. setWritableFolder() replaces it; empty restores it.
    static QString writableFolder();
    static void setWritableFolder(const QString &folder);
    // Where the program reads its shipped data: the folder of the executable.
    // Nothing is written there.
    static QString programFolder();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Empties the map and inserts the built-in defaults; engines stay.
    void loadDefaults();
    // Resets to the defaults, then reads a configuration file and appends its
    // engines. False when the file is missing or cannot be read whole; then
    // damage, when given, receives why a file that exists could not be read
    // (cut, not XML, another root, unreadable), and stays empty for a missing
    // one. What was read before a break is kept; the rest are defaults.
    bool load(const QString &path, QString *damage = nullptr);
    // Writes the settings and the engines; the target is replaced only by a
    // completely written file. False when that did not happen.
    bool save(const QString &path);

    // Settings access by key; a missing key is inserted with an invalid value,
    // which reads as false, 0 or empty text and is saved with an empty value.
    QVariant &operator[](const QString &key);
    QMap<QString, QVariant> &settings() { return m_settings; }
    const QMap<QString, QVariant> &settings() const { return m_settings; }

    // Engine list. An empty icon, or one whose file is missing, shows the
    // built-in engine image.
    bool add(const QString &name, const QString &executable, const QString &parameters,
             const QString &icon);
    void replace(int row, const QString &name, const QString &executable,
                 const QString &parameters, const QString &icon);
    void moveEngine(int from, int to);
    void clearEngines();
    const QList<MugenEntry> &engines() const { return m_engines; }

private:
    QList<MugenEntry> m_engines;
    QMap<QString, QVariant> m_settings;
};

// The program-wide setting under key, inserted when missing.
QVariant &setting(const QString &key);

// Remembers a folder under key both in the settings and in a folder map (a
// project's remembered folders).
void setLastPath(QMap<QString, QString> &paths, const QString &key, const QString &folder);

#endif // QMUGENMODEL_H
