#ifndef SAVEITEM_H
#define SAVEITEM_H

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QRadioButton;
class QSpinBox;

enum QItemRangeMode : quint8 {
    CurrentItem = 0,
    AllItems = 1,
    GroupItems = 2
};

// Which items a command acts on: the current one, all, or one group's
// (with the interval, only indexes start..end, both included; start above end
// matches none).
struct QItemRange
{
    quint8 mode = CurrentItem;
    bool interval = false;
    qint32 group = 0;
    qint32 start = 0;
    qint32 end = 0;

    // Whether an item of that group and index is in the range (the current
    // item is the caller's to find).
    bool covers(uint itemGroup, uint itemIndex) const
    {
        if (mode == AllItems)
            return true;
        if (mode != GroupItems || itemGroup != uint(group))
            return false;
        return !interval || (int(itemIndex) >= start && int(itemIndex) <= end);
    }
};

// The "Range" dialog shared by the commands that save or apply to several
// items. Changes nothing itself.
class SaveItem : public QDialog
{
    Q_OBJECT

public:
    SaveItem(QWidget *parent, int group);
    ~SaveItem() override;

    QItemRange values() const;
    QDialogButtonBox *buttonBox() const { return m_buttons; }

private:
    QRadioButton *m_current;
    QRadioButton *m_all;
    QRadioButton *m_group;
    QSpinBox *m_groupBox;
    QCheckBox *m_interval;
    QSpinBox *m_start;
    QSpinBox *m_end;
    QDialogButtonBox *m_buttons;
};

#endif // SAVEITEM_H
