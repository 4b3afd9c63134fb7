#ifndef SAVESPR_H
#define SAVESPR_H

#include <QDialog>

class QRadioButton;

// Asks in which sprite file version (1.01, 2.00 or 2.01) the sprites are
// saved. Changes nothing itself.
class SaveSpr : public QDialog
{
    Q_OBJECT
public:
    // Preselects the choice of that version word; any other word: 2.01.
    SaveSpr(QWidget *parent, quint32 version);

    // 0x01000100, 0x02000000 or 0x02000100.
    quint32 version() const;
    QRadioButton *choice(int i) const { return m_choices[i]; }

    // Runs the dialog; the chosen version word, or 0 when cancelled.
    static quint32 ask(QWidget *parent, quint32 version);

private:
    QRadioButton *m_choices[3];
};

#endif // SAVESPR_H
