#ifndef QLANGUAGEMANAGER_H
#define QLANGUAGEMANAGER_H

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTranslator;

// One language folder: its folder name (the key stored in the settings) and
// the name, author and contact its "info.xml" gives (empty when absent).
struct QLanguageInfo
{
    QString folder;
    QString name;
    QString author;
    QString contact;
};

// The interface languages: folders under "/languages", each with an
// "info.xml" and any number of translation catalogues (".qm"). English is
// built in and needs no folder. One program-wide instance.
class QLanguageManager : public QObject
{
    Q_OBJECT
public:
    // path: the languages folder itself; scanned at once.
    explicit QLanguageManager(const QString &path, QObject *parent = nullptr);
    ~QLanguageManager() override;

    // Lists the folders again and re-applies the current language.
    void rescan();
    int count() const { return int(m_infos.size()); }
    // The caller stays within 0 to count() - 1.
    const QLanguageInfo &info(int i) const { return m_infos.at(i); }
    // The folder of a listed language; empty outside the list.
    QString folder(int i) const;
    // The first language with exactly this folder name; -1 when none.
    int indexOf(const QString &folder) const;
    // The current language's folder; empty when none is current.
    QString current() const { return m_current; }

    // Installs every catalogue of a listed language in place of the previous
    // language's and emits langChanged(). An unlisted folder leaves the
    // installed catalogues and emits nothing (current() becomes empty).
    void setLanguage(const QString &folder);

    static QLanguageManager *instance();

signals:
    // Windows fetch their texts again.
    void langChanged();

private:
    void removeTranslators();

    QString m_path;
    QList<QLanguageInfo> m_infos;
    QString m_current;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

#endif // QLANGUAGEMANAGER_H
