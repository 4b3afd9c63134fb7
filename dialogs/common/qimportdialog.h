#ifndef QIMPORTDIALOG_H
#define QIMPORTDIALOG_H

#include <QDialog>

class QEditorHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QProject;
class QRadioButton;
class QSpinBox;

// The base of the dialogs that import from another open project: the source
// project, which groups and indexes are copied, and whether their numbering
// stays or is renumbered (or shifted by a value; "Add" and its value are
// enabled only with "Renumber", the one choice they count for). Each dialog
// lays out the numbering widgets itself; the ranges, the reactions to them
// and the reading of the answers are the same for every kind of item.
// Changes nothing itself.
class QImportDialog : public QDialog
{
    Q_OBJECT
public:
    ~QImportDialog() override;

    // The projects as a drop-down list; null when the dialog lists them in a
    // list view (projectItems).
    QComboBox *projectList() const { return m_projects; }
    // The projects as a list view; null when they are a drop-down list.
    QListWidget *projectItems() const { return m_projectItems; }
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
    // A first group selects the group choice and raises the last group to it.
    void grpFChanged(int value);
    // A last group selects the group choice.
    void grpTChanged(int value);
    // An added value ticks the add box.
    void numChanged(int value);

protected:
    // context is the translation context of the captions (the dialog's class
    // name); groupMax bounds the group and the added value, indexes stop at
    // 65535. listView: the projects stand in a list view that the source box
    // lets grow, not in a drop-down list. The widgets start without a parent:
    // the dialog's layout takes them.
    QImportDialog(QWidget *parent, const char *context, int groupMax, bool listView = false);

    // A "Source:" box with the project list and the group and index ranges;
    // stretch ends it with a stretch so the ranges stay at the top.
    QGroupBox *sourceBox(bool stretch);

    // Offers every open project of the host but current (null: all of them),
    // the first one chosen. Nothing is listed when there is no host (null).
    void listProjects(const QEditorHost *host, const QProject *current);

    // The chosen project as listed (0 when the list is empty).
    quint64 sourceProject() const;

    // Copies the answers into a selection record with these fields, each
    // range in order, the smaller bound first.
    template <typename Selection>
    void fill(Selection &s) const;

    QRadioButton *allChoice() const { return m_all; }
    QRadioButton *keepChoice() const { return m_keep; }

private:
    bool checked(const QRadioButton *button) const;
    bool checked(const QCheckBox *box) const;
    int value(const QSpinBox *box) const;

    const char *m_context;
    QComboBox *m_projects = nullptr;
    QListWidget *m_projectItems = nullptr;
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

template <typename Selection>
void QImportDialog::fill(Selection &s) const
{
    s.byGroup = checked(m_group);
    s.onlyIndexes = checked(m_onlyIdx);
    s.renumber = checked(m_renumber);
    s.add = checked(m_add);
    s.groupFrom = qMin(value(m_grpFrom), value(m_grpTo));
    s.groupTo = qMax(value(m_grpFrom), value(m_grpTo));
    s.indexFrom = qMin(value(m_idxFrom), value(m_idxTo));
    s.indexTo = qMax(value(m_idxFrom), value(m_idxTo));
    s.addValue = value(m_addVal);
}

#endif // QIMPORTDIALOG_H
