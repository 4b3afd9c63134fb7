#ifndef TABIMPORT_H
#define TABIMPORT_H

#include <QDialog>

class QCheckBox;
class QComboBox;
class QProject;
class QRadioButton;
class QSpinBox;

// Which items of another open project an import copies, and how they are
// numbered in this one.
struct QImportSelection
{
    quint64 source = 0; // the chosen QProject pointer; 0 when none
    bool byGroup = false; // false: every group
    bool onlyIndexes = false;
    bool renumber = false; // false: groups stay
    bool add = false; // the value is added to the group instead of replacing it
    int groupFrom = 0;
    int groupTo = 0;
    int indexFrom = 0;
    int indexTo = 0;
    int addValue = 0;
    bool importSprites = false; // for animation imports; unused here
};

// Asks from which other open project items are imported and how they are
// numbered. Changes nothing itself.
class TabImport : public QDialog
{
    Q_OBJECT
public:
    // current is left out of the list of projects; groupLabel names the
    // group choice.
    TabImport(QWidget *parent, QProject *current, const QString &groupLabel);
    ~TabImport() override;

    // Each range in order, the smaller bound first.
    QImportSelection values() const;

    QComboBox *projectList() const { return m_projects; }
    QRadioButton *groupChoice() const { return m_group; }
    QRadioButton *renumberChoice() const { return m_renumber; }
    QCheckBox *onlyIndexes() const { return m_onlyIdx; }
    QCheckBox *addCheck() const { return m_add; }
    QSpinBox *groupFrom() const { return m_grpFrom; }
    QSpinBox *groupTo() const { return m_grpTo; }
    QSpinBox *indexFrom() const { return m_idxFrom; }
    QSpinBox *indexTo() const { return m_idxTo; }
    QSpinBox *addValue() const { return m_addVal; }

public slots:
    void grpFChanged(int value);
    void grpTChanged(int value);
    void numChanged(int value);

private:
    QComboBox *m_projects;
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
};

#endif // TABIMPORT_H
