/*
 * Runs a small calculator whose buttons and keyboard share one path: a mapped key press clicks the
 * matching button, and the button's slot does the work. The slots share the entry text, the first
 * operand, the pending operator and the result text. A two-operand key stores the entry and the
 * operator, and "=" computes and fills the result. The next digit, dot or pi then starts afresh,
 * while an operator carries the result on. Numbers pass between steps as display text, so each
 * step works with the rounded value shown.
 */
#include "shell/calculator.h"

#include "core/quserprompt.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// Links the constructor, which stores the operator on a button under this name, with
// twoop_clicked(), which reads it back.
const char *const operatorProperty = "calculatorOperator";
const double pi = 3.14159265358979323846;

} // namespace

Calculator::Calculator(QWidget *parent)
    : QDialog(parent)
    , m_line(new QLineEdit(this))
{
    setObjectName(QStringLiteral("Calculator"));
    resize(231, 152);
    setMinimumSize(231, 152);
    // The window takes every key itself (see keyPressEvent), so neither the
    // display nor a key may hold the focus and act on Return or Space first.
    setFocusPolicy(Qt::StrongFocus);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(2);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setReadOnly(true);
    m_line->setAlignment(Qt::AlignRight);
    m_line->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_line, 0, 0, 1, 7);

    // The names are more than labels: key(), unary_clicked() and keyTarget() find keys by them,
    // "tree" included, so a rename has to be made in all of these places. The caption "&&" shows a
    // single ampersand, because Qt takes one alone as a shortcut mark.
    static const struct {
        const char *caption;
        const char *name;
        int row, column, columns;
        const char *op;      // two-operand keys
        bool unary;
    } keys[] = {
        {"7", "seven", 1, 0, 1, nullptr, false}, {"8", "eight", 1, 1, 1, nullptr, false},
        {"9", "nine", 1, 2, 1, nullptr, false},  {"/", "div", 1, 3, 1, "/", false},
        {"%", "mod", 1, 4, 1, "%", false},       {"sqrt", "sqrt", 1, 5, 1, nullptr, true},
        {"&&", "band", 1, 6, 1, "&", false},
        {"4", "four", 2, 0, 1, nullptr, false},  {"5", "five", 2, 1, 1, nullptr, false},
        {"6", "six", 2, 2, 1, nullptr, false},   {"*", "mul", 2, 3, 1, "*", false},
        {"**", "exp", 2, 4, 1, "**", false},     {"sin", "sin", 2, 5, 1, nullptr, true},
        {"|", "bor", 2, 6, 1, "|", false},
        {"1", "one", 3, 0, 1, nullptr, false},   {"2", "two", 3, 1, 1, nullptr, false},
        {"3", "tree", 3, 2, 1, nullptr, false},  {"-", "sub", 3, 3, 1, "-", false},
        {"1/x", "onex", 3, 4, 1, nullptr, true}, {"cos", "cos", 3, 5, 1, nullptr, true},
        {"^", "bxor", 3, 6, 1, "^", false},
        {"0", "zero", 4, 0, 1, nullptr, false},  {".", "dot", 4, 1, 1, nullptr, false},
        {"\u00b1", "sign", 4, 2, 1, nullptr, true}, {"+", "add", 4, 3, 1, "+", false},
        {"!n", "fact", 4, 4, 1, nullptr, true},  {"tan", "tan", 4, 5, 1, nullptr, true},
        {"~", "bnot", 4, 6, 1, nullptr, true},
        {"pi", "pi", 5, 0, 1, nullptr, false},   {"clear", "clear", 5, 1, 2, nullptr, false},
        {"back", "back", 5, 3, 2, nullptr, false}, {"=", "equal", 5, 5, 2, nullptr, false},
    };
    for (const auto &k : keys) {
        QPushButton *button = addKey(k.caption, k.name, k.row, k.column, k.columns);
        // "1/x" starts with a digit as well, so the unary test has to come before the digit test,
        // or that key would type its caption into the entry.
        const QChar first = QLatin1Char(k.caption[0]);
        if (k.op) {
            button->setProperty(operatorProperty, QString::fromLatin1(k.op));
            connect(button, &QPushButton::clicked, this, &Calculator::twoop_clicked);
        } else if (k.unary) {
            connect(button, &QPushButton::clicked, this, &Calculator::unary_clicked);
        } else if (first.isDigit()) {
            connect(button, &QPushButton::clicked, this, &Calculator::num_clicked);
        }
    }
    // These five keys match none of the cases in the loop and are connected by name. This must
    // follow the loop, which fills the map that key() searches.
    connect(key(QStringLiteral("equal")), &QPushButton::clicked, this, &Calculator::on_equal_clicked);
    connect(key(QStringLiteral("back")), &QPushButton::clicked, this, &Calculator::on_back_clicked);
    connect(key(QStringLiteral("clear")), &QPushButton::clicked, this, &Calculator::on_clear_clicked);
    connect(key(QStringLiteral("dot")), &QPushButton::clicked, this, &Calculator::on_dot_clicked);
    connect(key(QStringLiteral("pi")), &QPushButton::clicked, this, &Calculator::on_pi_clicked);
    // Uses the clear and back buttons without a null check, so it can run only after they have
    // been added.
    retranslate();
    on_clear_clicked();
}

Calculator::~Calculator() = default;

// Needs the grid to be installed as the dialog's layout already, because it casts layout() without
// a check.
QPushButton *Calculator::addKey(const char *caption, const char *name, int row, int column, int columns)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    // Buttons in a QDialog are auto-default unless told otherwise, and Return could then click one
    // of them.
    button->setAutoDefault(false);
    button->setMinimumWidth(0);
    // With the width hint ignored and no minimum, a long caption such as "sqrt" does not widen its
    // column.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    static_cast<QGridLayout *>(layout())->addWidget(button, row, column, 1, columns);
    m_keys.insert(button->objectName(), button);
    return button;
}

// Gives null for an unknown or empty name; keyPressEvent() relies on this for keys without a
// button.
QPushButton *Calculator::key(const QString &objectName) const
{
    return m_keys.value(objectName);
}

void Calculator::retranslate()
{
    setWindowTitle(tr("Calculator"));
    key(QStringLiteral("clear"))->setText(tr("clear"));
    key(QStringLiteral("back"))->setText(tr("back"));
}

// Text that is no number counts as 0. This covers the empty entry that the back key leaves after
// the last character.
double Calculator::readNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

// Six significant digits are kept, and later steps read this text back: 1 / 3 shows 0.333333, and
// multiplying that by 3 gives 0.999999.
QString Calculator::formatNumber(double value)
{
    return QString::number(value, 'g', 6);
}

qint32 Calculator::toInt32(double x)
{
    if (!std::isfinite(x))
        return 0;
    // A cast of a double outside the target's range is undefined: the
    // rounded value is brought into [0, 2^32) first, where it is exact.
    constexpr double span = 4294967296.0;
    double r = std::fmod(std::floor(x + 0.5), span);
    // fmod() keeps the sign of its first argument, so -1 stays -1 and becomes 4294967295 here,
    // whose bits are those of -1.
    if (r < 0)
        r += span;
    const quint32 bits = quint32(r);
    return qint32(bits);
}

// Any n below 2, negative ones included, gives 1. Results are exact up to 12! = 479001600; 13! no
// longer fits and wraps to 1932053504.
qint32 Calculator::factorial(qint32 n)
{
    // Unsigned arithmetic wraps by definition. From 34 on the product holds
    // 2^32 as a factor and stays 0, so a huge n ends there at once.
    quint32 product = 1;
    for (qint32 i = 2; i <= n && product != 0; ++i)
        product *= quint32(i);
    return qint32(product);
}

// Only reports. The caller settles the outcome: "=" goes on with 0, while 1/x leaves entry and
// display untouched.
void Calculator::divisionByZero()
{
    QUserPrompt::instance()->critical(tr("Error"), tr("Division by zero."));
}

void Calculator::num_clicked()
{
    // The digit comes from the button that sent the signal, so a direct call of this slot does
    // nothing.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    if (resultShown())
        on_clear_clicked();
    // A lone 0 is replaced, so 0 then 5 gives "5" and not "05". After a dot the entry is "0.", and
    // 5 makes it "0.5".
    if (m_entry == QLatin1String("0"))
        m_entry = button->text();
    else
        m_entry += button->text();
    m_line->setText(m_entry);
}

// Computes nothing itself; that waits for "=". A result on display becomes the first operand, and
// the entry restarts at 0, so 5, + and "=" give 5.
void Calculator::twoop_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    if (resultShown())
        m_entry = m_result;
    m_first = readNumber(m_entry);
    m_operator = button->property(operatorProperty).toString();
    m_entry = QStringLiteral("0");
    m_line->setText(m_entry);
    m_result.clear();
}

void Calculator::unary_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QString name = button->objectName();
    const bool onResult = resultShown();
    // After "=" the key acts on the result the display shows; while a number
    // is entered, the display shows that number.
    const double v = readNumber(onResult || name == QLatin1String("sign") ? m_line->text() : m_entry);
    QString outcome;
    if (name == QLatin1String("sign")) {
        outcome = formatNumber(-v);
    } else if (name == QLatin1String("onex")) {
        if (v == 0) {
            divisionByZero();
            return;
        }
        outcome = formatNumber(1.0 / v);
    } else if (name == QLatin1String("sqrt")) {
        outcome = formatNumber(std::sqrt(v));
    } else if (name == QLatin1String("fact")) {
        outcome = QString::number(factorial(toInt32(v)));
    } else if (name == QLatin1String("sin")) {
        outcome = formatNumber(std::sin(v));
    } else if (name == QLatin1String("cos")) {
        outcome = formatNumber(std::cos(v));
    } else if (name == QLatin1String("tan")) {
        outcome = formatNumber(std::tan(v));
    } else if (name == QLatin1String("bnot")) {
        outcome = QString::number(~toInt32(v));
    } else {
        return;
    }
    // With 9 + 16 entered, sqrt turns the entry into 4 and "+" stays pending, so "=" gives 13.
    // After a finished sum the operator is dropped instead, and "=" then just shows the outcome.
    m_entry = outcome;
    // The outcome is the number entered now: a two-operand key or "=" takes
    // it, not the result it was made from.
    if (onResult)
        m_operator.clear();
    m_result.clear();
    m_line->setText(m_entry);
}

// Pressing "=" again repeats the operation on the result. For 5 - 3 the first press shows 2; the
// second takes 2 from the display as the first operand and 3 from the unchanged entry, and shows
// -1.
void Calculator::on_equal_clicked()
{
    const double x = readNumber(m_line->text());
    double second = x;
    if (resultShown()) {
        second = readNumber(m_entry);
        m_first = x;
    }
    double value = second;   // with nothing pending, "=" shows the number entered
    const QString &op = m_operator;
    if (op == QLatin1String("+")) {
        value = m_first + second;
    } else if (op == QLatin1String("-")) {
        value = m_first - second;
    } else if (op == QLatin1String("*")) {
        value = m_first * second;
    } else if (op == QLatin1String("/")) {
        if (second == 0) {
            divisionByZero();
            value = 0;
        } else {
            value = m_first / second;
        }
    } else if (op == QLatin1String("%")) {
        // The remainder works on rounded whole numbers and takes the sign of the first: 7.6 % 3 is
        // 8 % 3 = 2, and -7 % 3 is -1.
        const qint32 a = toInt32(m_first);
        const qint32 b = toInt32(second);
        if (b == 0) {
            divisionByZero();
            value = 0;
        } else {
            // INT_MIN % -1 overflows; every remainder by -1 is 0 anyway.
            value = b == -1 ? 0 : a % b;
        }
    } else if (op == QLatin1String("**")) {
        value = std::pow(m_first, second);
    } else if (op == QLatin1String("&")) {
        value = toInt32(m_first) & toInt32(second);
    } else if (op == QLatin1String("|")) {
        value = toInt32(m_first) | toInt32(second);
    } else if (op == QLatin1String("^")) {
        value = toInt32(m_first) ^ toInt32(second);
    }
    // The entry and the operator are left in place, because a repeated "=" needs both.
    m_result = formatNumber(value);
    m_line->setText(m_result);
}

void Calculator::on_back_clicked()
{
    // A result cannot be shortened digit by digit; the key clears everything instead.
    if (resultShown()) {
        on_clear_clicked();
        return;
    }
    m_entry.chop(1);
    m_line->setText(m_entry);
}

// Leaves m_first alone: without an operator "=" does not use it, and the next two-operand key sets
// it anew.
void Calculator::on_clear_clicked()
{
    m_operator.clear();
    m_entry = QStringLiteral("0");
    m_line->setText(m_entry);
    m_result.clear();
}

void Calculator::on_dot_clicked()
{
    if (resultShown())
        on_clear_clicked();
    // A number holds one dot at most, so a second one is ignored.
    if (m_entry.contains(QLatin1Char('.')))
        return;
    m_entry += QLatin1Char('.');
    m_line->setText(m_entry);
}

void Calculator::on_pi_clicked()
{
    if (resultShown())
        on_clear_clicked();
    // Replaces whatever was entered but keeps a pending operator: 2 * pi gives 6.28318, from the
    // rounded 3.14159.
    m_entry = formatNumber(pi);
    m_line->setText(m_entry);
}

bool Calculator::event(QEvent *event)
{
    // The keys the calculator maps are its own, even where a window's
    // shortcut uses them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver the key as an ordinary press, which
        // keyPressEvent() then handles, instead of triggering the shortcut.
        if (!keyTarget(key).isEmpty() || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)) {
            event->accept();
            return true;
        }
    }
    return QDialog::event(event);
}

QString Calculator::keyTarget(const QKeyEvent *event)
{
    // Shift is how many keyboards reach "+", "*" and the digits; any other
    // modifier makes the key none of the calculator's.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return QString();
    // Indexed by the distance from Key_0, so the order must run from 0 to 9 and the names must
    // match the key table of the constructor.
    static const char *const digits[] = {"zero", "one", "two", "tree", "four",
                                         "five", "six", "seven", "eight", "nine"};
    const int k = event->key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return QLatin1String(digits[k - Qt::Key_0]);
    switch (k) {
    case Qt::Key_Plus: return QStringLiteral("add");
    case Qt::Key_Minus: return QStringLiteral("sub");
    case Qt::Key_Asterisk:
    case Qt::Key_multiply: return QStringLiteral("mul");
    case Qt::Key_Slash:
    case Qt::Key_division: return QStringLiteral("div");
    case Qt::Key_Comma: return QStringLiteral("dot");
    case Qt::Key_Backspace: return QStringLiteral("back");
    case Qt::Key_Enter: return QStringLiteral("equal");
    case Qt::Key_Delete: return QStringLiteral("clear");
    default: return QString();
    }
}

void Calculator::keyPressEvent(QKeyEvent *event)
{
    // Every key stops here, Escape included: it must not close the window.
    event->accept();
    if (event->matches(QKeySequence::Copy)) {
        const QString text = m_line->hasSelectedText() ? m_line->selectedText() : m_line->text();
        QGuiApplication::clipboard()->setText(text);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        // Pasting drops a pending operator too, so the pasted number starts a new calculation.
        on_clear_clicked();
        m_line->clear();
        // Only a whole number is taken; the display shows what was taken.
        const QString text = QGuiApplication::clipboard()->text().section(QLatin1Char('\n'), 0, 0).trimmed();
        bool ok = false;
        // Text such as "3.5" or "12 apples" fails and gives 0. Going through the number also
        // tidies the entry: "007" becomes "7".
        const qlonglong n = text.toLongLong(&ok);
        m_entry = ok ? QString::number(n) : QStringLiteral("0");
        m_line->setText(m_entry);
        return;
    }
    // click() emits the button's signal, so the slots find their sender() just as with the mouse.
    if (QPushButton *target = key(keyTarget(event)))
        target->click();
}
