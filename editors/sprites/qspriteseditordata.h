#ifndef QSPRITESEDITORDATA_H
#define QSPRITESEDITORDATA_H

#include <QObject>

// View state the sprites editor keeps on each archive (as the archive's
// child, so it lives and dies with it): every open project keeps its own
// onion skin.
class QSpritesEditorData : public QObject
{
    Q_OBJECT
public:
    explicit QSpritesEditorData(QObject *archive)
        : QObject(archive)
    {
    }

    bool onionSkin = false;
    uint onionPosition = 0;
};

#endif // QSPRITESEDITORDATA_H
