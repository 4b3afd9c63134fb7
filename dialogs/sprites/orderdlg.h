#ifndef ORDERDLG_H
#define ORDERDLG_H

#include <QDialog>
#include <QList>

class QPushButton;
class QSprites;
class QTableView;

// Shown by the save check when sprites stand where they cannot receive the
// character palette: lists them and offers to sort the whole archive (one
// undo step) or to leave it as it is.
class OrderDlg : public QDialog
{
    Q_OBJECT
public:
    OrderDlg(QWidget *parent, QSprites *sprites, QList<uint> positions);

    QTableView *table() const { return m_table; }
    QPushButton *organizeButton() const { return m_organize; }
    QPushButton *ignoreButton() const { return m_ignore; }

private slots:
    void organize();

private:
    QSprites *m_sprites;
    QTableView *m_table;
    QPushButton *m_organize;
    QPushButton *m_ignore;
};

#endif // ORDERDLG_H
