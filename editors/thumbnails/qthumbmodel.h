#ifndef QTHUMBMODEL_H
#define QTHUMBMODEL_H

#include <QAbstractListModel>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <memory>

class QSprites;

// The thumbnails of one sprite group, in archive order: each row a picture
// and the sprite's index number. The rows are there as soon as fill()
// returns; the pictures come in afterwards. The images are read from the
// archive in short slices on the main thread, so that the window keeps
// answering, and scaled on worker threads.
class QThumbModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit QThumbModel(QObject *parent = nullptr);
    ~QThumbModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // DecorationRole: the picture (a null pixmap until it is scaled);
    // DisplayRole: the index number. Anything else is an invalid QVariant.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Lists the sprites of the group; size is the side of the square each
    // picture fits (clamped to 1 .. 1024). Null sprites empty the list.
    void fill(QSprites *sprites, int group, int size);
    // The index number of a row; -1 for a row that does not exist.
    int indexNumber(int row) const;
    // True once every row of the last fill has its picture (or its sprite
    // turned out to be gone or without image).
    bool isComplete() const { return m_done >= m_items.size(); }

    // The picture of an image, the aspect ratio kept: a large one fast to
    // four times the size, then smooth to the size; one up to four times the
    // size smooth to the size at once; one that fits in the size enlarged
    // fast to four times, then smooth. Null for a null image.
    static QImage thumbnail(const QImage &image, int size);

signals:
    // Every picture of the last fill is in.
    void completed();

private:
    struct Item
    {
        QPixmap pixmap;
        int number = 0;
        int position = 0;   // in the archive when the list was made
        int group = 0;
    };
    struct Scaled
    {
        int row;
        QImage image;
    };
    struct Guard;

    void readSlice();
    void takeScaled(quint64 generation, const QVector<Scaled> &scaled, int skipped);

    QVector<Item> m_items;
    // The pictures of the list before, let go a part at a time by the
    // slices after the first screen rather than all at once by fill().
    QVector<Item> m_retired;
    // The slices wait for the first screen's pictures, read first.
    bool m_firstScreen = false;
    QPointer<QSprites> m_sprites;
    int m_size = 64;
    int m_next = 0;   // the next row whose image is to be read
    int m_done = 0;
    quint64 m_generation = 0;
    QTimer m_slices;
    std::shared_ptr<Guard> m_guard;
};

#endif // QTHUMBMODEL_H
