#ifndef SHAREDLG_H
#define SHAREDLG_H

#include <QDialog>
#include <QList>

class QPushButton;
class QSprites;
class QTableView;

// Asks which of the sprites that share an image being replaced take the
// new image too; the others keep the old one.
class ShareDlg : public QDialog
{
    Q_OBJECT
public:
    ShareDlg(QWidget *parent, QSprites *sprites, QList<uint> positions);

    // The positions of the selected rows, in the selection's order; empty
    // when none is selected.
    QList<uint> selectedItems() const;

    QTableView *table() const { return m_table; }
    QPushButton *shareButton() const { return m_share; }

private:
    QList<uint> m_positions;
    QTableView *m_table;
    QPushButton *m_share;
};

#endif // SHAREDLG_H
