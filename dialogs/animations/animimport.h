#ifndef ANIMIMPORT_H
#define ANIMIMPORT_H

#include <QDialog>

class QCheckBox;
class QListWidget;
class QProject;
class QRadioButton;
class QSpinBox;

// Asks which animations to copy from another open project and how to number
// them; the animations editor does the copying.
class animimport : public QDialog
{
    Q_OBJECT
public:
    struct Values
    {
        // The chosen project; null when the list is empty.
        QProject *source = nullptr;
        bool byGroup = false;
        bool onlyIndexes = false;
        bool renumber = false;
        bool add = false;
        int groupFrom = 0;
        int groupTo = 0;
        int indexFrom = 0;
        int indexTo = 0;
        int addValue = 0;
        bool importSprites = false;
    };

    // Lists every open project but the current one.
    explicit animimport(QWidget *parent);
    // The choice, with both ranges in order.
    Values values() const;

private slots:
    void grpFChanged(int v);
    void grpTChanged(int v);
    void numChanged(int v);

private:
    QListWidget *m_projects;
    QRadioButton *m_all;
    QRadioButton *m_group;
    QSpinBox *m_grpFrom;
    QSpinBox *m_grpTo;
    QCheckBox *m_onlyIdx;
    QSpinBox *m_idxFrom;
    QSpinBox *m_idxTo;
    QRadioButton *m_keep;
    QRadioButton *m_renumber;
    QCheckBox *m_add;
    QSpinBox *m_addVal;
    QCheckBox *m_sprites;
};

#endif // ANIMIMPORT_H
