#ifndef GROUPFORMBLOCK_H
#define GROUPFORMBLOCK_H

class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;

// The group block the delete- and rename-group dialogs share: "Group:", the
// group box, "Entire group" / "Interval" and the Start and End boxes.
struct GroupFormBlock
{
    QSpinBox *group = nullptr;
    QRadioButton *entire = nullptr;
    QRadioButton *interval = nullptr;
    QSpinBox *start = nullptr;
    QSpinBox *end = nullptr;

    void build(QWidget *dialog, QVBoxLayout *layout, int preset);
};

#endif // GROUPFORMBLOCK_H
