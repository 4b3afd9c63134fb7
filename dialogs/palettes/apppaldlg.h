#ifndef APPPALDLG_H
#define APPPALDLG_H

#include <QDialog>
#include <QList>

class QListView;
class QSprGroupModel;
class QSprites;

// Lists an archive's sprite groups for the user to choose those that take
// the current palette. Accepted by "Apply"; changes nothing itself.
class AppPalDlg : public QDialog
{
    Q_OBJECT

public:
    AppPalDlg(QWidget *parent, const QSprites *sprites);
    ~AppPalDlg() override;

    // The group numbers of the selected rows; empty when none is selected.
    QList<int> selectedGroups() const;
    QListView *list() const { return m_list; }

public slots:
    void on_pushButton_clicked();   // Apply
    void on_pushButton_2_clicked(); // Close
    void on_pushButton_5_clicked(); // Select all
    void on_pushButton_4_clicked(); // Clear selection
    void on_pushButton_3_clicked(); // Inverse

private:
    QListView *m_list;
    QSprGroupModel *m_model;
};

#endif // APPPALDLG_H
