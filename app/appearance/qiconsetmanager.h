#ifndef QICONSETMANAGER_H
#define QICONSETMANAGER_H

#include "appearance/qsetfolders.h"

#include <QHash>
#include <QIcon>
#include <QMap>

#include <memory>

class QSvgParses;

// The iconsets: folders under "/iconsets", each with an "Iconset.xml" that
// maps icon names (an action's name, an outline's "st_*" row kinds) to image
// files of the folder. One program-wide instance.
class QIconsetManager : public QSetFolders
{
public:
    // path: the iconsets folder itself.
    explicit QIconsetManager(const QString &path);
    ~QIconsetManager();

    // The icon mapped to a name in the current set; an empty icon otherwise.
    QIcon icon(const QString &name) const;
    // The file of a name in the current set; empty when not mapped.
    QString iconFile(const QString &name) const;

    // Makes a listed set current and reads its map; a request for the
    // current set reads nothing, one for an unlisted set leaves no set
    // current (and the map read before in force). Windows then give their
    // actions the icons (QActionManager::applyIcons).
    void applyIconset(const QString &name);
    // True when the current set maps at least one name.
    bool hasIcons() const { return !m_icons.isEmpty(); }

    // The instance in force; null before the first and after the last.
    static QIconsetManager *instance();

private:
    QMap<QString, QString> m_icons;
    // The icons handed out since the set was read.
    mutable QHash<QString, QIcon> m_cache;
    // The set's vector files as parsed, shared by its icons.
    std::shared_ptr<QSvgParses> m_svgParses;
};

#endif // QICONSETMANAGER_H
