#ifndef QIMAGELAYERS_H
#define QIMAGELAYERS_H

#include <QAbstractListModel>
#include <QList>

class QImageCanvas;
class QImageLayer;

// The layer stack of an image document as a list model: row 0 is the top,
// drawn last. The list holds one reference to each layer while the layer is
// in it: taken when it goes in, released when it comes out, so a layer that an
// undone command took out is freed with the last command that holds it. The display
// and edit roles are the layer's name (renaming is recorded), the check state
// its visibility (not recorded).
class QImageLayers : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit QImageLayers(QImageCanvas *canvas);
    ~QImageLayers() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    // What the list view calls when a row is dragged within it: one row at a
    // time, recorded like `move`. False for anything else, so the view
    // never falls back to copying and removing rows.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;

    int count() const { return m_list.size(); }
    // The layer of the row, null outside the list.
    QImageLayer *layer(int row) const;
    // The row of the layer, -1 when it is not in the list.
    int rowOf(const QImageLayer *layer) const;
    const QList<QImageLayer *> &list() const { return m_list; }

    // Puts the layer on top. The list and, when recorded, the command take
    // references of their own; the caller still releases the one it holds
    // (a new layer's first).
    void add(QImageLayer *layer, bool record);
    // Puts the layer in at the row (clamped into the list), likewise.
    void insert(QImageLayer *layer, int row, bool record);
    // Takes the layer of the row out and releases the list's reference;
    // recorded, the command keeps the layer alive. A layer that nothing else
    // holds is deleted. A row outside the list does nothing.
    void remove(int row, bool record);
    // The same by layer; a layer that is not in the list does nothing.
    void remove(QImageLayer *layer, bool record);
    // Moves the layer of row `from` to row `to` (both rows of the list as it
    // is, `to` clamped into it); recorded, one undo step. Nothing for a
    // `from` outside the list or a move onto the same row.
    void move(int from, int to, bool record);
    // Empties the list and the canvas's undo stack, releasing every layer.
    void clear();

signals:
    void changed();

private:
    QImageCanvas *m_canvas;
    QList<QImageLayer *> m_list;
};

#endif // QIMAGELAYERS_H
