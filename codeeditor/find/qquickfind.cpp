/*
 * Lays out four option toggles, the search and replacement fields and their buttons in one row,
 * and emits a find or replace request built from their current state. The toggles are read from
 * the settings on construction and written back on destruction. Tool tips, captions and icons are
 * set by methods that can run again after a language or iconset change.
 */
#include "find/qquickfind.h"

#include "appearance/qiconsetmanager.h"
#include "core/qmugenmodel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The three tables and m_options share one index, which options() casts to QQuickFindOption, so
// their order must follow that enum's values.
const char *const optionKeys[4] = {"quicksearch_regexp", "quicksearch_case", "quicksearch_back",
                                   "quicksearch_circular"};
const char *const optionIcons[4] = {"quick_search_regexp", "quick_search_case", "quick_search_backward",
                                    "quick_search_circular"};
// Shown while the iconset has no picture for a button.
const char *const optionLetters[4] = {".*", "Aa", "<", "O"};

} // namespace

QQuickFind::QQuickFind(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < 4; ++i) {
        m_options[i] = new QToolButton(this);
        m_options[i]->setCheckable(true);
        m_options[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_options[i]->setFixedSize(20, 20);
        m_options[i]->setChecked(setting(QString::fromLatin1(optionKeys[i])).toBool());
        layout->addWidget(m_options[i]);
    }
    m_find = new QLineEdit(this);
    m_findButton = new QPushButton(this);
    m_replace = new QLineEdit(this);
    m_replaceButton = new QPushButton(this);
    m_replaceAllButton = new QPushButton(this);
    m_close = new QToolButton(this);
    m_close->setFixedSize(22, 22);
    for (QWidget *w : std::initializer_list<QWidget *>{m_find, m_findButton, m_replace, m_replaceButton,
                                                       m_replaceAllButton, m_close})
        layout->addWidget(w);
    connect(m_find, &QLineEdit::returnPressed, this, &QQuickFind::find);
    connect(m_findButton, &QPushButton::clicked, this, &QQuickFind::find);
    connect(m_replace, &QLineEdit::returnPressed, this, &QQuickFind::replace);
    connect(m_replaceButton, &QPushButton::clicked, this, &QQuickFind::replace);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &QQuickFind::replaceAll);
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);
    // Both calls use the option buttons, the action buttons and the close button, so they must
    // come after all of these are created.
    retranslate();
    updateIcons();
}

// The toggles are stored here and not on each click. The buttons can still be read, because
// QWidget deletes its children after this body has run.
QQuickFind::~QQuickFind()
{
    for (int i = 0; i < 4; ++i)
        setting(QString::fromLatin1(optionKeys[i])) = m_options[i]->isChecked();
}

void QQuickFind::retranslate()
{
    m_options[FindRegExp]->setToolTip(tr("Regular expression"));
    m_options[FindCaseSensitive]->setToolTip(tr("Case sensitive"));
    m_options[FindBackward]->setToolTip(tr("Backward"));
    m_options[FindCircular]->setToolTip(tr("Circular"));
    m_findButton->setText(tr("Find"));
    m_replaceButton->setText(tr("Replace"));
    m_replaceAllButton->setText(tr("Replace All"));
}

// Without an icon manager, or when it returns a null icon, a button falls back to its letters:
// index 1 then shows "Aa". Once an icon is found the text is cleared again, so the method can be
// repeated after each iconset change.
void QQuickFind::updateIcons()
{
    QIconsetManager *icons = QIconsetManager::instance();
    for (int i = 0; i < 4; ++i) {
        const QIcon icon = icons ? icons->icon(QString::fromLatin1(optionIcons[i])) : QIcon();
        m_options[i]->setIcon(icon);
        m_options[i]->setText(icon.isNull() ? QString::fromLatin1(optionLetters[i]) : QString());
    }
    const QIcon close = icons ? icons->icon(QStringLiteral("quick_search_close")) : QIcon();
    m_close->setIcon(close);
    m_close->setText(close.isNull() ? QStringLiteral("x") : QString());
}

void QQuickFind::focusFind()
{
    m_find->setFocus();
    m_find->selectAll();
}

void QQuickFind::showEvent(QShowEvent *event)
{
    // Each showing of the bar puts the focus in the search field with its old text selected, ready
    // to be typed over.
    QWidget::showEvent(event);
    focusFind();
}

// Enters all four keys, unchecked ones as false, so with just the case toggle on the map holds one
// true and three false values.
QQuickFindOptions QQuickFind::options() const
{
    QQuickFindOptions map;
    for (int i = 0; i < 4; ++i)
        map.insert(QQuickFindOption(i), m_options[i]->isChecked());
    return map;
}

// Runs for Return in the search field as well as for the button. The focus moves to the button
// after the request, so Space repeats the search.
void QQuickFind::find()
{
    emit doFind(m_find->text(), options());
    m_findButton->setFocus();
}

void QQuickFind::replace()
{
    // The false asks for one replacement; QTextFinder makes it only if the selection is itself a
    // match, so a search has to come first.
    emit doReplace(m_find->text(), m_replace->text(), options(), false);
    m_replaceButton->setFocus();
}

void QQuickFind::replaceAll()
{
    emit doReplace(m_find->text(), m_replace->text(), options(), true);
    m_replaceAllButton->setFocus();
}
