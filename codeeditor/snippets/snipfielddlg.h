#ifndef SNIPFIELDDLG_H
#define SNIPFIELDDLG_H

#include "snippets/qsnipfield.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Asks for one snippet field: name, title, type, and for a choice its
// values and their titles, one a line.
class SnipFieldDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SnipFieldDlg(QWidget *parent = nullptr);

    // The field as entered.
    std::unique_ptr<QSnipField> field() const;

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *titleEdit() const { return m_title; }
    QComboBox *typeBox() const { return m_type; }
    QPlainTextEdit *valuesEdit() const { return m_values; }
    QPlainTextEdit *titlesEdit() const { return m_titles; }

public slots:
    void on_type_currentIndexChanged(int index);

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_title = nullptr;
    QComboBox *m_type = nullptr;
    QLabel *m_valuesLabel = nullptr;
    QLabel *m_titlesLabel = nullptr;
    QPlainTextEdit *m_values = nullptr;
    QPlainTextEdit *m_titles = nullptr;
};

#endif // SNIPFIELDDLG_H
