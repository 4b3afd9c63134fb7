#ifndef SPRALIGN_H
#define SPRALIGN_H

#include <QDialog>

class QListView;
class QPushButton;
class QSpinBox;
class QSprites;

// The "Alignment tool": moves the axis of every selected sprite by the same
// offset each time "Apply" is pressed, one undo step per sprite. Unlike the
// other sprite dialogs it changes the archive itself, and stays open until
// "Close".
class SprAlign : public QDialog
{
    Q_OBJECT
public:
    // sprites is not owned and must outlive the dialog; null shows an empty list.
    SprAlign(QWidget *parent, QSprites *sprites);

    QSpinBox *xBox() const { return m_x; }
    QSpinBox *yBox() const { return m_y; }
    QListView *list() const { return m_list; }

signals:
    // After "Apply" changed at least one sprite.
    void update();

public slots:
    void on_pushButton_clicked();   // Apply
    void on_pushButton_2_clicked(); // Close
    void on_pushButton_5_clicked(); // Select all
    void on_pushButton_4_clicked(); // Clear selection
    void on_pushButton_3_clicked(); // Inverse

private:
    QSprites *m_sprites;
    QSpinBox *m_x;
    QSpinBox *m_y;
    QListView *m_list;
};

#endif // SPRALIGN_H
