#ifndef QFIELDEDITS_H
#define QFIELDEDITS_H

#include <QObject>
#include <QPointer>

// Tells an editor which changes of its panel fields make one edit, so that
// they make one undo step: the changes a spin box or a line edit sends for one
// item while the user types into it (or steps it with its arrows) are one edit
// until the field reports its editing finished (Enter, or the focus leaving
// it), another field or item comes in between, or the editor ends the edit.
// The model still changes on every change the field sends.
class QFieldEdits : public QObject
{
    Q_OBJECT
public:
    explicit QFieldEdits(QObject *parent = nullptr);

    // The edit a change of item sent by field belongs to: a number above 0,
    // the same for every change of one edit and unique in the program. 0 when
    // field is no typing field (a combo box, a check box) or null (a script or
    // a test called the slot): such a change is an edit of its own.
    quint64 editOf(QObject *field, const void *item);

public slots:
    // Ends the edit under way: the next change starts another.
    void finish();

private:
    QPointer<QObject> m_field;
    const void *m_item = nullptr;
    quint64 m_edit = 0;
};

#endif // QFIELDEDITS_H
