#ifndef CALCULATOR_H
#define CALCULATOR_H

#include <QDialog>
#include <QMap>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QPushButton;

// A pocket calculator for working out values while editing: double-precision
// arithmetic, powers, roots, trigonometry, a factorial and 32-bit integer bit
// operations. Made once, shown without being modal; closing only hides it, so
// what it shows is kept until it is shown again.
class Calculator : public QDialog
{
    Q_OBJECT
public:
    explicit Calculator(QWidget *parent = nullptr);
    ~Calculator() override;

    // The display (read-only).
    QLineEdit *display() const { return m_line; }
    // The key of an object name ("seven", "add", "fact" ...); null for an
    // unknown name.
    QPushButton *key(const QString &objectName) const;

    // Numbers as the calculator reads them: "." as the decimal point; empty
    // or unreadable text is 0.
    static double readNumber(const QString &text);
    // Results as the calculator writes them: six significant digits.
    static QString formatNumber(double value);
    // x rounded to the nearest integer (halves upwards) and brought into the
    // signed 32-bit range modulo 2^32, so that 4294967295 is all bits set;
    // infinities and NaN give 0.
    static qint32 toInt32(double x);
    // n! in 32-bit two's complement arithmetic that wraps on overflow; 1 for
    // n below 2.
    static qint32 factorial(qint32 n);

public slots:
    void num_clicked();
    void twoop_clicked();
    void unary_clicked();
    void on_equal_clicked();
    void on_back_clicked();
    void on_clear_clicked();
    void on_dot_clicked();
    void on_pi_clicked();
    void retranslate();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *addKey(const char *caption, const char *name, int row, int column, int columns = 1);
    void divisionByZero();
    // The object name of the key a typed key stands for; empty for none.
    static QString keyTarget(const QKeyEvent *event);
    bool resultShown() const { return !m_result.isEmpty(); }

    QLineEdit *m_line;
    QMap<QString, QPushButton *> m_keys;
    double m_first = 0;
    QString m_operator;
    QString m_result;
    QString m_entry;
};

#endif // CALCULATOR_H
