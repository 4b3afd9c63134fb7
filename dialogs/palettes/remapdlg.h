#ifndef REMAPDLG_H
#define REMAPDLG_H

#include <QDialog>

class QPushButton;
class QRemapModel;
class QTableView;

// The window that edits an archive's palette remap table in place: which
// palette (source group, number) a sprite shown remapped takes instead of
// which. Not modal; closing only hides it. Its owner follows the table's own
// change signals.
class RemapDlg : public QDialog
{
    Q_OBJECT

public:
    explicit RemapDlg(QWidget *parent = nullptr);
    ~RemapDlg() override;

    // The table shown and edited; null shows none and the buttons do nothing.
    void setModel(QRemapModel *model);
    QRemapModel *model() const { return m_model; }
    QTableView *tableView() const { return m_table; }

signals:
    void updateView();

public slots:
    void on_pushButton_clicked();   // Add
    void on_pushButton_2_clicked(); // Delete
    void on_pushButton_3_clicked(); // Clear

private:
    QRemapModel *m_model = nullptr;
    QTableView *m_table;
};

#endif // REMAPDLG_H
