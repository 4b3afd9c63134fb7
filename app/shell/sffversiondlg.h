#ifndef SFFVERSIONDLG_H
#define SFFVERSIONDLG_H

#include <QDialog>

class QComboBox;

// Asks which SFF version a sprite archive is written in: 1.01, 2.00 or 2.01.
class SffVersionDlg : public QDialog
{
    Q_OBJECT
public:
    // version: the one preselected; an unknown version preselects 1.01.
    SffVersionDlg(QWidget *parent, quint32 version);

    // The chosen version word (0x01000100, 0x02000000 or 0x02000100).
    quint32 version() const;
    QComboBox *versions() const { return m_versions; }

private:
    QComboBox *m_versions;
};

#endif // SFFVERSIONDLG_H
