#include "framework/qinterfacecontrol.h"

#include "actions/qtranslationunit.h"
#include "framework/qfieldtextsetter.h"
#include "widgets/qselectorscrollbar.h"
#include "widgets/qtextpicturelabel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>

#include <utility>

namespace {

// Undo and Redo typed in a panel field are the window's, as everywhere else
// in it: the field's own history would take its keys back one by one, each
// a fresh edit of the model, where the editor's history holds the whole
// typing as one step. Lives as the field's child.
class QFieldUndoKeys : public QObject
{
public:
    explicit QFieldUndoKeys(QWidget *field)
        : QObject(field)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Left unclaimed, the override lets the window's shortcut run; a
            // key that reaches the field anyway does nothing there.
            if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

std::function<QWidget *()> &paletteFactory()
{
    static std::function<QWidget *()> factory;
    return factory;
}

struct KindSignals {
    const char *change; // the widget's own signal that reaches the owner
    const char *setter; // the widget's slot the owner's signal drives
};

KindSignals kindSignals(int kind)
{
    switch (kind) {
    case QInterfaceControl::ActionButton:
        return {SIGNAL(clicked()), nullptr};
    case QInterfaceControl::Label:
        return {nullptr, SLOT(setText(QString))};
    case QInterfaceControl::ScrollBar:
    case QInterfaceControl::SpinBox:
        return {SIGNAL(valueChanged(int)), SLOT(setValue(int))};
    case QInterfaceControl::LineEdit:
        return {SIGNAL(textChanged(QString)), SLOT(setText(QString))};
    case QInterfaceControl::DoubleSpinBox:
        return {SIGNAL(valueChanged(double)), SLOT(setValue(double))};
    case QInterfaceControl::CheckBox:
        return {SIGNAL(toggled(bool)), SLOT(setChecked(bool))};
    case QInterfaceControl::ComboBox:
        return {SIGNAL(currentIndexChanged(int)), SLOT(setCurrentIndex(int))};
    case QInterfaceControl::EditableComboBox:
        return {SIGNAL(editTextChanged(QString)), SLOT(setEditText(QString))};
    case QInterfaceControl::ListView:
        return {SIGNAL(doubleClicked(QModelIndex)), nullptr};
    case QInterfaceControl::TreeView:
        return {SIGNAL(clicked(QModelIndex)), nullptr};
    case QInterfaceControl::PaletteGrid:
        return {SIGNAL(changed()), SLOT(setColorCount(ushort))};
    default:
        return {nullptr, nullptr};
    }
}

void fillCombo(QComboBox *combo, const uint *ids, const QTranslationUnit &unit)
{
    if (!ids)
        return;
    for (const uint *id = ids; *id != QInterfaceControl::EndOfList; ++id)
        combo->addItem(unit.actionText(*id));
}

} // namespace

QInterfaceControl::~QInterfaceControl() = default;

// --- action control

QInterfaceControlAction::QInterfaceControlAction(QAction *action)
    : QInterfaceControl(ActionButton)
    , m_action(action)
{
}

QInterfaceControlAction::~QInterfaceControlAction()
{
    release();
}

void QInterfaceControlAction::release()
{
    // Taken out first: each deletion reports back to this list.
    const QList<QToolButton *> buttons = std::exchange(m_buttons, {});
    qDeleteAll(buttons);
}

QWidget *QInterfaceControlAction::widget(int i) const
{
    return uint(i) < uint(m_buttons.size()) ? m_buttons.at(i) : nullptr;
}

QWidget *QInterfaceControlAction::place(QWidget *parent, const QString &name, QPoint pos, QSize size)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setDefaultAction(m_action);
    button->setGeometry(QRect(pos, button->sizeHint()));
    button->setMinimumSize(size.expandedTo(QSize(0, 0)));
    // A deleted button (its panel went away) must not be deleted again.
    QObject::connect(button, &QObject::destroyed, [this, button]() { m_buttons.removeAll(button); });
    m_buttons.append(button);
    return button;
}

void QInterfaceControlAction::retranslate(QTranslationUnit &)
{
}

// --- widget controls

QInterfaceControlWidgetBase::QInterfaceControlWidgetBase(int kind, uint id, const void *params)
    : QInterfaceControl(kind)
    , m_id(id)
    , m_params(params)
{
}

void QInterfaceControlWidgetBase::setPaletteWidgetFactory(std::function<QWidget *()> factory)
{
    paletteFactory() = std::move(factory);
}

QWidget *QInterfaceControlWidgetBase::createWidget(QObject *owner, const char *slot,
                                                   const char *signal, const char *enableSignal)
{
    QTranslationUnit unit;
    QWidget *w = nullptr;
    switch (m_kind) {
    case ActionButton: {
        auto *b = new QToolButton;
        b->setText(unit.actionText(m_id));
        w = b;
        break;
    }
    case Label:
        if (owner && signal) {
            // A label its owner keeps telling a new text (a position, a
            // count) repaints by copying the picture of a text it has shown.
            auto *l = new QTextPictureLabel(unit.actionText(m_id));
            l->setFillsOwnGround(true);
            w = l;
        } else {
            w = new QLabel(unit.actionText(m_id));
        }
        break;
    case ScrollBar: {
        auto *s = new QSelectorScrollBar;
        s->setFocusPolicy(Qt::StrongFocus);
        w = s;
        break;
    }
    case LineEdit:
        w = new QLineEdit;
        break;
    case SpinBox: {
        auto *s = new QSpinBox;
        s->setRange(-99999, 99999);
        if (m_params) {
            const int *p = static_cast<const int *>(m_params);
            s->setRange(p[0], p[1]);
        }
        w = s;
        break;
    }
    case DoubleSpinBox: {
        auto *s = new QDoubleSpinBox;
        s->setRange(-99999.0, 99999.0);
        s->setDecimals(4);
        if (m_params) {
            const double *p = static_cast<const double *>(m_params);
            s->setRange(p[0], p[1]);
            s->setSingleStep(p[2]);
        }
        w = s;
        break;
    }
    case CheckBox:
        w = new QCheckBox(unit.actionText(m_id));
        break;
    case ComboBox:
    case EditableComboBox: {
        auto *c = new QComboBox;
        c->setEditable(m_kind == EditableComboBox);
        fillCombo(c, static_cast<const uint *>(m_params), unit);
        w = c;
        break;
    }
    case ListView: {
        auto *v = new QListView;
        if (m_params) {
            const auto *p = static_cast<const ListParams *>(m_params);
            v->setViewMode(QListView::ViewMode(p->viewMode));
            v->setUniformItemSizes(p->uniformItemSizes);
            v->setSelectionMode(p->extendedSelection ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
        }
        w = v;
        break;
    }
    case TreeView: {
        auto *t = new QTreeView;
        t->header()->hide();
        w = t;
        break;
    }
    case PaletteGrid:
        if (paletteFactory())
            w = paletteFactory()();
        break;
    case Separator: {
        auto *f = new QFrame;
        f->setFrameShadow(QFrame::Sunken);
        w = f;
        break;
    }
    default:
        break;
    }
    if (!w)
        return nullptr;

    if (m_kind == LineEdit || m_kind == SpinBox || m_kind == DoubleSpinBox || m_kind == EditableComboBox)
        new QFieldUndoKeys(w);

    const KindSignals sig = kindSignals(m_kind);
    if (owner && slot && sig.change) {
        QObject::connect(w, sig.change, owner, slot);
        if (m_kind == TreeView)
            QObject::connect(w, SIGNAL(activated(QModelIndex)), owner, slot);
    }
    if (owner && signal && sig.setter) {
        QObject *target = w;
        const char *setter = sig.setter;
        if (m_kind == LineEdit || m_kind == EditableComboBox) {
            target = m_kind == LineEdit ? new QFieldTextSetter(static_cast<QLineEdit *>(w))
                                        : new QFieldTextSetter(static_cast<QComboBox *>(w));
            setter = SLOT(setText(QString));
        } else if (m_kind == SpinBox) {
            target = new QFieldValueSetter(static_cast<QSpinBox *>(w));
        } else if (m_kind == DoubleSpinBox) {
            target = new QFieldValueSetter(static_cast<QDoubleSpinBox *>(w));
        }
        QObject::connect(owner, signal, target, setter);
    }
    if (owner && enableSignal)
        QObject::connect(owner, enableSignal, w, SLOT(setEnabled(bool)));
    return w;
}

QWidget *QInterfaceControlWidgetBase::placeWidget(QWidget *widget, QWidget *parent,
                                                  const QString &name, QPoint pos, QSize size)
{
    if (!widget)
        return nullptr;
    widget->setParent(parent);
    widget->setObjectName(name);
    if (size.isValid()) {
        // A size given is the size: the widget's own hint would be
        // overridden at once, and asking for it polishes the widget and
        // measures its text long before its page is ever shown.
        widget->setMinimumSize(size);
        widget->setMaximumSize(size);
        widget->setGeometry(QRect(pos, size));
    } else {
        widget->setGeometry(QRect(pos, widget->sizeHint()));
    }
    return widget;
}

void QInterfaceControlWidgetBase::retranslateWidget(QWidget *widget, QTranslationUnit &unit)
{
    if (!widget || m_id >= NoCaption)
        return;
    switch (m_kind) {
    case ActionButton:
        static_cast<QToolButton *>(widget)->setText(unit.actionText(m_id));
        break;
    case CheckBox:
        static_cast<QCheckBox *>(widget)->setText(unit.actionText(m_id));
        break;
    case Label:
        static_cast<QLabel *>(widget)->setText(unit.actionText(m_id));
        break;
    case ComboBox:
        if (m_params) {
            // Only the texts change: the owner hears of no index change and
            // the user's choice stays.
            auto *combo = static_cast<QComboBox *>(widget);
            const QSignalBlocker blocker(combo);
            const int current = combo->currentIndex();
            combo->clear();
            fillCombo(combo, static_cast<const uint *>(m_params), unit);
            combo->setCurrentIndex(current < combo->count() ? current : -1);
        }
        break;
    default:
        break;
    }
}

QInterfaceControlWidget::QInterfaceControlWidget(int kind, uint id, QObject *owner,
                                                 const char *slot, const char *signal,
                                                 const char *enableSignal, const void *params)
    : QInterfaceControlWidgetBase(kind, id, params)
    , m_widget(createWidget(owner, slot, signal, enableSignal))
{
}

QInterfaceControlWidget::~QInterfaceControlWidget()
{
    // A placed widget belongs to its panel; one never placed is ours.
    if (m_widget && !m_widget->parent())
        delete m_widget;
}

void QInterfaceControlWidget::release()
{
    if (m_widget)
        m_widget->setParent(nullptr);
}

QWidget *QInterfaceControlWidget::widget(int) const
{
    return m_widget;
}

QWidget *QInterfaceControlWidget::place(QWidget *parent, const QString &name, QPoint pos, QSize size)
{
    return placeWidget(m_widget, parent, name, pos, size);
}

void QInterfaceControlWidget::retranslate(QTranslationUnit &unit)
{
    retranslateWidget(m_widget, unit);
}

QInterfaceControlWidget2::QInterfaceControlWidget2(int kind, uint id, QObject *owner,
                                                   const char *slot, const char *signal,
                                                   const char *enableSignal, const void *params)
    : QInterfaceControlWidgetBase(kind, id, params)
    , m_first(createWidget(owner, slot, signal, enableSignal))
    , m_second(nullptr)
{
    if (m_kind >= ScrollBar && m_kind <= EditableComboBox) {
        const KindSignals sig = kindSignals(m_kind);
        m_second = createWidget(m_first, sig.setter, sig.change, nullptr);
        if (m_second && owner && enableSignal)
            QObject::connect(owner, enableSignal, m_second, SLOT(setEnabled(bool)));
    } else {
        m_second = createWidget(owner, slot, signal, enableSignal);
    }
}

QInterfaceControlWidget2::~QInterfaceControlWidget2()
{
    if (m_second && !m_second->parent())
        delete m_second;
    if (m_first && !m_first->parent())
        delete m_first;
}

void QInterfaceControlWidget2::release()
{
    if (m_first)
        m_first->setParent(nullptr);
    if (m_second)
        m_second->setParent(nullptr);
    m_placeFirst = true;
}

QWidget *QInterfaceControlWidget2::widget(int i) const
{
    return i == 0 ? m_first : m_second;
}

QWidget *QInterfaceControlWidget2::place(QWidget *parent, const QString &name, QPoint pos, QSize size)
{
    if (m_placeFirst) {
        m_placeFirst = false;
        return placeWidget(m_first, parent, name, pos, size);
    }
    return placeWidget(m_second, parent, name, pos, size);
}

void QInterfaceControlWidget2::retranslate(QTranslationUnit &unit)
{
    retranslateWidget(m_first, unit);
    retranslateWidget(m_second, unit);
}
