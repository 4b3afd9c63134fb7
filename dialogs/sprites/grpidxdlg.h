#ifndef GRPIDXDLG_H
#define GRPIDXDLG_H

#include "core/qsubitem.h"

#include <QDialog>

class QSpinBox;

// Asks for one item by its group and number (each 0..65535). Changes
// nothing itself.
class GrpIdxDlg : public QDialog
{
    Q_OBJECT
public:
    explicit GrpIdxDlg(QWidget *parent);

    QSubItem values() const;

    QSpinBox *groupBox() const { return m_group; }
    QSpinBox *indexBox() const { return m_index; }

private:
    QSpinBox *m_group;
    QSpinBox *m_index;
};

#endif // GRPIDXDLG_H
