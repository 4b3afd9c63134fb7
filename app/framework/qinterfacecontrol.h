#ifndef QINTERFACECONTROL_H
#define QINTERFACECONTROL_H

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class QAction;
class QObject;
class QToolButton;
class QTranslationUnit;
class QWidget;

// A named control: a button, field, list or label that an editor creates and
// registers with the controller, and that a preset places on a panel. The
// control knows how its widget talks to its owner, not where it stands.
class QInterfaceControl
{
public:
    // Widget kinds; an action control has kind ActionButton.
    enum Kind {
        ActionButton = 1, // also a plain tool button for widget controls
        Label = 2,
        ScrollBar = 3,
        LineEdit = 4,
        SpinBox = 5,
        DoubleSpinBox = 6,
        CheckBox = 7,
        ComboBox = 8,
        EditableComboBox = 9,
        ListView = 10,
        TreeView = 11,
        PaletteGrid = 12,
        Separator = 13
    };

    // A caption id past the table: the widget has no text.
    static constexpr uint NoCaption = 414;
    // Ends a combo box's caption-id list.
    static constexpr uint EndOfList = 0xFFFFFFFF;

    explicit QInterfaceControl(int kind)
        : m_kind(kind)
    {
    }
    virtual ~QInterfaceControl();

    int kind() const { return m_kind; }
    // Takes the control's widgets out of their panels (before a preset is
    // applied anew).
    virtual void release() = 0;
    // The control's i-th widget; null when there is none.
    virtual QWidget *widget(int i) const = 0;
    // Puts a widget of the control into parent at pos with exactly `size`
    // (a size of -1, -1 keeps the widget's own); returns it, or null.
    virtual QWidget *place(QWidget *parent, const QString &name, QPoint pos, QSize size) = 0;
    virtual void retranslate(QTranslationUnit &unit) = 0;

protected:
    int m_kind;
};

// One tool button per placement, each triggering the same action (owned by
// the action manager).
class QInterfaceControlAction : public QInterfaceControl
{
public:
    explicit QInterfaceControlAction(QAction *action);
    ~QInterfaceControlAction() override;

    QAction *action() const { return m_action; }
    void release() override;
    QWidget *widget(int i) const override;
    QWidget *place(QWidget *parent, const QString &name, QPoint pos, QSize size) override;
    void retranslate(QTranslationUnit &unit) override;

private:
    QAction *m_action;
    QList<QToolButton *> m_buttons;
};

// The widget creation and texts shared by the one- and two-copy controls.
// params: the kind's parameter block (spin box: two ints; double spin box:
// three doubles; combo boxes: caption ids ended by EndOfList; list view: an
// int view mode, then a bool for uniform sizes and one for extended
// selection, in that layout); null for the kind's defaults.
class QInterfaceControlWidgetBase : public QInterfaceControl
{
public:
    // The list view's parameter block.
    struct ListParams {
        int viewMode;
        bool uniformItemSizes;
        bool extendedSelection;
    };

    QInterfaceControlWidgetBase(int kind, uint id, const void *params);

    uint captionId() const { return m_id; }

    // Makes the palette grid (kind 12), which lives with the resource
    // editors; without a factory the kind gives no widget.
    static void setPaletteWidgetFactory(std::function<QWidget *()> factory);

protected:
    QWidget *createWidget(QObject *owner, const char *slot, const char *signal,
                          const char *enableSignal);
    static QWidget *placeWidget(QWidget *widget, QWidget *parent, const QString &name, QPoint pos,
                                QSize size);
    void retranslateWidget(QWidget *widget, QTranslationUnit &unit);

    uint m_id;
    const void *m_params;
};

// One widget, created once; once placed it belongs to its Qt parent.
class QInterfaceControlWidget : public QInterfaceControlWidgetBase
{
public:
    // Signatures are Qt SIGNAL()/SLOT() strings of the owner; null: none.
    QInterfaceControlWidget(int kind, uint id, QObject *owner, const char *slot,
                            const char *signal, const char *enableSignal,
                            const void *params = nullptr);
    ~QInterfaceControlWidget() override;

    void release() override;
    QWidget *widget(int i) const override;
    QWidget *place(QWidget *parent, const QString &name, QPoint pos, QSize size) override;
    void retranslate(QTranslationUnit &unit) override;

private:
    QWidget *m_widget;
};

// The same control shown in two places: the second copy follows the first
// (and the first the second); only the first talks to the owner.
class QInterfaceControlWidget2 : public QInterfaceControlWidgetBase
{
public:
    QInterfaceControlWidget2(int kind, uint id, QObject *owner, const char *slot,
                             const char *signal, const char *enableSignal,
                             const void *params = nullptr);
    ~QInterfaceControlWidget2() override;

    void release() override;
    QWidget *widget(int i) const override;
    QWidget *place(QWidget *parent, const QString &name, QPoint pos, QSize size) override;
    void retranslate(QTranslationUnit &unit) override;

private:
    QWidget *m_first;
    QWidget *m_second;
    bool m_placeFirst = true;
};

#endif // QINTERFACECONTROL_H
