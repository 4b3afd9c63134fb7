#ifndef ANIMALIGN_H
#define ANIMALIGN_H

#include <QDialog>
#include <QRect>

class QAnimations;
class QComboBox;
class QListView;
class QSpinBox;

// Applies one operation with an X and a Y value to every frame of the
// animations selected in its list: moves the sprite offsets, or moves,
// resizes or scales the collision boxes. Each Apply is one undo step of the
// animation text.
class AnimAlign : public QDialog
{
    Q_OBJECT
public:
    enum Operation { OffsetAxis, OffsetBoxes, ResizeTopLeft, ResizeBottomRight, ScaleBoxes };

    // animations: not owned; null shows an empty list and applies nothing.
    AnimAlign(QWidget *parent, QAnimations *animations);

    // A box scaled by x and y percent about the frame's axis; the width and
    // height count both edges. Negative or zero percentages are applied as
    // they stand.
    static QRect scaledBox(const QRect &box, int x, int y);

    QComboBox *mode() const { return m_mode; }
    QSpinBox *xValue() const { return m_x; }
    QSpinBox *yValue() const { return m_y; }
    QListView *list() const { return m_list; }

signals:
    void update();

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_5_clicked();

private:
    QAnimations *m_animations;
    QComboBox *m_mode;
    QSpinBox *m_x;
    QSpinBox *m_y;
    QListView *m_list;
};

#endif // ANIMALIGN_H
