#ifndef ADDANIM_H
#define ADDANIM_H

#include <QDialog>

class QLineEdit;
class QSpinBox;

// Asks for the name, action number and frame time of an animation made from
// sprites. Nothing is validated: an empty name is a valid answer.
class AddAnim : public QDialog
{
    Q_OBJECT
public:
    struct Values
    {
        QString name;
        int number = 0;
        int time = 0;
    };

    explicit AddAnim(QWidget *parent);
    Values values() const;

private:
    QLineEdit *m_name;
    QSpinBox *m_number;
    QSpinBox *m_time;
};

#endif // ADDANIM_H
