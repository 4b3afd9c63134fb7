#ifndef QPALETTEWIDGET_H
#define QPALETTEWIDGET_H

#include "imaging/qrgba.h"

#include <QPoint>
#include <QWidget>

class QRGBPalette;

// A palette of up to 256 colours as a grid of 12-pixel cells: selection flags,
// drag-to-move and a history of the last twelve states of its own copy of the
// colours. The widget never touches a project palette: its owner copies
// colours in and out through palette() and listens to the signals.
//
// Use: copy colours in with palette()->setColors(), call clearHistory() so the
// load cannot be undone, then every edit through palette() is one history step.
class QPaletteWidget : public QWidget
{
    Q_OBJECT

public:
    enum { CellSize = 12, HistorySize = 12 };

    explicit QPaletteWidget(QWidget *parent = nullptr);
    ~QPaletteWidget() override;

    // The palette object editing the current history entry; never null.
    QRGBPalette *palette() const { return m_rgbPalette; }
    // One flag per entry, 1 = selected; usable as the mask of palette operations.
    uchar *selection() { return m_selection; }
    const uchar *selection() const { return m_selection; }
    bool isSelected(int index) const { return index >= 0 && index < 256 && m_selection[index]; }
    // The lowest selected index; 0 when nothing is selected.
    uchar firstSelected() const;
    // True when at least one entry is selected.
    bool hasSelection() const;

    ushort colorCount() const { return m_colorCount; }
    // Cells per row: at least one, however narrow the widget.
    int columns() const { return width() >= 2 * CellSize ? width() / CellSize : 1; }
    // The cell under a point in widget coordinates; -1 when the point lies in
    // no existing cell (outside, in the right margin, or past the last colour).
    int cellAt(QPoint pos) const;
    // The tooltip a cell shows: red, green, blue and alpha in decimal.
    QString cellToolTip(int index) const;

    // Makes the current state the only one, so that it cannot be undone.
    void clearHistory();
    // While locked, edits change the current state in place and undo, redo
    // and clearHistory() do nothing (owners lock it around live previews).
    void lockHistory() { m_historyLocked = true; }
    void unlockHistory() { m_historyLocked = false; }
    bool historyLocked() const { return m_historyLocked; }
    int historyIndex() const { return m_historyIndex; }
    int historyCount() const { return m_historyCount; }
    bool canUndo() const { return !m_historyLocked && m_historyIndex > 0; }
    bool canRedo() const { return !m_historyLocked && m_historyIndex + 1 < m_historyCount; }

    QSize sizeHint() const override;

signals:
    // After every edit, undo, redo and drag move.
    void changed();
    void selectionChanged();
    void colorClick(ushort index, Qt::MouseButton button);
    void colorDblClick(ushort index);
    // A Shift click selected a range.
    void multiColorClick();
    void colorMoved(ushort from, ushort to);

public slots:
    // Shows the first n cells (owners pass at most 256) and clears the selection.
    void setColorCount(ushort n);
    // Records a history step before an edit.
    void internalPalChanging();
    void internalPalChanged();
    void undo();
    void redo();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void drawCell(QPainter &painter, int x, int y, const QRGBA &colour, bool selected) const;
    void pointAt(int entry);
    void moveColour(int from, int to);
    bool exists(int index) const { return index >= 0 && index < m_colorCount; }

    uchar m_selection[256];
    QRGBPal m_history[HistorySize];
    QRGBPalette *m_rgbPalette;
    int m_historyIndex = 0;
    int m_historyCount = 0;
    bool m_historyLocked = false;
    bool m_dragging = false;
    QPoint m_grabOffset;
    QPoint m_dragPos;
    int m_pressedIndex = -1;
    ushort m_colorCount = 256;
};

#endif // QPALETTEWIDGET_H
