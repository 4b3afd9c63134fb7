#ifndef QPALREMAPWIDGET_H
#define QPALREMAPWIDGET_H

#include "imaging/qrgba.h"

#include <QWidget>

// Five colour pairs (from index, to index) as two columns of cells, one row
// each; a left click picks the current row, hovering a row shows its two
// indices. The owner sets the colour table it paints from.
class QPalRemapWidget : public QWidget
{
    Q_OBJECT

public:
    enum { Rows = 5 };

    explicit QPalRemapWidget(QWidget *parent = nullptr);

    // Not owned; null paints empty cells.
    void setColors(const QRGBA *colours) { m_colours = colours; }
    const QRGBA *colors() const { return m_colours; }
    int currentRow() const { return m_currentRow; }
    // Rows past the fourth are refused.
    void setCurrentRow(uchar row);
    // Stores a row's pair without repainting (the owner repaints after).
    void setPair(uchar row, uchar from, uchar to);
    QPair<int, int> pair(int row) const;
    void setSelectable(bool on) { m_selectable = on; }
    // The tooltip of a row: its from and to indices.
    QString rowToolTip(int row) const;
    // The row under a widget y; -1 when none (the fraction of y / cell is
    // dropped, so the first row reaches up to y = -11).
    int rowAt(int y) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void drawCell(QPainter &painter, int x, int y, const QRGBA &colour, bool selected) const;

    const QRGBA *m_colours = nullptr;
    int m_pairs[Rows][2] = {};
    uchar m_currentRow = 0;
    bool m_selectable = true;
    uchar m_cellSize = 12;
};

#endif // QPALREMAPWIDGET_H
