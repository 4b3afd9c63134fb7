/*
 * Edits a set of PalFX values and animates them on a sprite's colour table. The fields write into
 * m_params through their change slots, and a running timer applies m_params to m_base, the
 * unchanged colours of the shown sprite, at the current m_tick. Choosing a sprite replaces m_base;
 * defaults and templates go through setValues(). These actions are bracketed by pause() and
 * resume(), so the effect starts again from tick 0 after each of them, whereas editing a single
 * field leaves the animation running.
 */
#include "palfx/palfxdlg.h"

#include "core/quserprompt.h"
#include "image/qimagewidget.h"
#include "palfx/qpalfxmodel.h"
#include "sprites/qsprite.h"
#include "sprites/qsprites.h"
#include "sprites/qspritetypes.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A channel's panel: its colour behind its three fields.
QWidget *channelPanel(QWidget *parent, const QColor &colour, QSpinBox *add, QSpinBox *mul, QSpinBox *sin)
{
    auto *panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    // A widget hands out its palette as const, so a copy is changed and set back.
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    // The boxes were made as children of the dialog; they move into the panel so that its colour
    // surrounds them.
    for (QSpinBox *box : {add, mul, sin}) {
        box->setParent(panel);
        layout->addWidget(box);
    }
    return panel;
}

} // namespace

// Builds the widgets first, then connects the sprite bar and the timer, and last loads the default
// values and the current sprite. That end part calls the normal slots, which use the fields, the
// preview and the zoom slider, so all of these must exist by then.
PalFXDlg::PalFXDlg(QWidget *parent, QSprites *sprites, const QString &templates, const QString &userTemplates)
    : QDialog(parent)
    , m_sprites(sprites)
    , m_folder(templates)
{
    setWindowTitle(tr("PalFX editor"));

    m_sel = new QScrollBar(Qt::Horizontal, this);
    m_sel->setObjectName(QStringLiteral("sel"));
    m_counter = new QLabel(QStringLiteral("0 / 0"), this);
    m_counter->setAlignment(Qt::AlignCenter);

    m_addR = spin("addR", PalFXParams::AddMin, PalFXParams::AddMax, &PalFXDlg::aRChanged);
    m_addG = spin("addG", PalFXParams::AddMin, PalFXParams::AddMax, &PalFXDlg::aGChanged);
    m_addB = spin("addB", PalFXParams::AddMin, PalFXParams::AddMax, &PalFXDlg::aBChanged);
    m_mulR = spin("mulR", PalFXParams::MulMin, PalFXParams::MulMax, &PalFXDlg::mRChanged);
    m_mulG = spin("mulG", PalFXParams::MulMin, PalFXParams::MulMax, &PalFXDlg::mGChanged);
    m_mulB = spin("mulB", PalFXParams::MulMin, PalFXParams::MulMax, &PalFXDlg::mBChanged);
    m_sinR = spin("sinR", PalFXParams::SinMin, PalFXParams::SinMax, &PalFXDlg::sRChanged);
    m_sinG = spin("sinG", PalFXParams::SinMin, PalFXParams::SinMax, &PalFXDlg::sGChanged);
    m_sinB = spin("sinB", PalFXParams::SinMin, PalFXParams::SinMax, &PalFXDlg::sBChanged);
    m_period = spin("period", PalFXParams::PeriodMin, PalFXParams::PeriodMax, &PalFXDlg::pChanged);
    m_color = spin("color", PalFXParams::ColorMin, PalFXParams::ColorMax, &PalFXDlg::cChanged);
    m_invert = new QCheckBox(tr("Invert colors"), this);
    m_invert->setObjectName(QStringLiteral("invert"));
    connect(m_invert, &QCheckBox::toggled, this, &PalFXDlg::iChanged);
    m_default = new QPushButton(tr("Default"), this);
    m_default->setObjectName(QStringLiteral("Default"));
    connect(m_default, &QPushButton::clicked, this, &PalFXDlg::defClicked);

    auto *channels = new QGridLayout;
    channels->addWidget(new QLabel(tr("Add"), this), 0, 0);
    channels->addWidget(new QLabel(tr("Mul"), this), 1, 0);
    channels->addWidget(new QLabel(tr("Sin"), this), 2, 0);
    channels->addWidget(channelPanel(this, QColor(200, 60, 60), m_addR, m_mulR, m_sinR), 0, 1, 3, 1);
    channels->addWidget(channelPanel(this, QColor(60, 170, 60), m_addG, m_mulG, m_sinG), 0, 2, 3, 1);
    channels->addWidget(channelPanel(this, QColor(70, 90, 210), m_addB, m_mulB, m_sinB), 0, 3, 3, 1);

    auto *others = new QGridLayout;
    others->addWidget(new QLabel(tr("Period:"), this), 0, 0);
    others->addWidget(m_period, 1, 0);
    others->addWidget(new QLabel(tr("Color:"), this), 0, 1);
    others->addWidget(m_color, 1, 1);
    others->addWidget(m_invert, 2, 0);
    others->addWidget(m_default, 2, 1);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("templates"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new QPalFXModel(m_list, templates, userTemplates);
    m_list->setModel(m_model);
    connect(m_list, &QListView::doubleClicked, this, &PalFXDlg::templClick);
    m_save = new QPushButton(tr("Save as template..."), this);
    m_save->setObjectName(QStringLiteral("saveTemplate"));
    // Without a folder for the user's templates there is nowhere to save to.
    m_save->setEnabled(!userTemplates.isEmpty());
    connect(m_save, &QPushButton::clicked, this, &PalFXDlg::saveClicked);

    auto *left = new QVBoxLayout;
    left->addWidget(m_sel);
    left->addWidget(m_counter);
    left->addLayout(channels);
    left->addLayout(others);
    left->addWidget(new QLabel(tr("Templates:"), this));
    left->addWidget(m_list, 1);
    left->addWidget(m_save);

    m_box = new QScrollArea(this);
    m_box->setObjectName(QStringLiteral("box"));
    m_box->setWidgetResizable(false);
    m_box->setAlignment(Qt::AlignCenter);
    // Made without a parent, as setWidget() hands it to the scroll area, which then deletes it.
    m_preview = new QImageWidget;
    m_box->setWidget(m_preview);
    m_zoom = new QSlider(Qt::Horizontal, this);
    m_zoom->setObjectName(QStringLiteral("horizontalSlider"));
    m_zoom->setRange(0, 9);
    // Position 2 is the natural size. The slider is not yet connected; selChanged() applies the
    // zoom once an image is set.
    m_zoom->setValue(2);
    connect(m_zoom, &QSlider::valueChanged, this, &PalFXDlg::on_horizontalSlider_valueChanged);
    auto *insert = new QPushButton(tr("Insert in the editor"), this);
    insert->setObjectName(QStringLiteral("pushButton_2"));
    connect(insert, &QPushButton::clicked, this, &PalFXDlg::on_pushButton_2_clicked);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_zoom, 1);
    bottom->addWidget(insert);
    auto *right = new QVBoxLayout;
    right->addWidget(m_box, 1);
    right->addLayout(bottom);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    QWidget *order[] = {m_addR, m_addG, m_addB, m_mulR, m_mulG, m_mulB, m_sinR, m_sinG, m_sinB, m_period,
                        m_color, m_invert, m_default, m_list, m_save, m_box, m_zoom, insert};
    // Chains neighbours pair by pair. The calls must run from first to last, since each one places
    // its second widget right after its first.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_sel, &QScrollBar::valueChanged, this, &PalFXDlg::selChanged);
    connect(&m_timer, &QTimer::timeout, this, &PalFXDlg::timerOut);
    m_timer.setInterval(16);
    m_timer.setSingleShot(false);

    const int count = m_sprites ? int(m_sprites->count()) : 0;
    // Positions count from 0, so three sprites give the range 0 to 2. With no sprites the range is
    // 0 to 0.
    m_sel->setRange(0, qMax(0, count - 1));
    defClicked();
    // The index is unsigned; capping it at INT_MAX keeps a huge one from turning negative as an
    // int. The qBound() below then brings it down to the last sprite.
    const int current = m_sprites ? int(qMin(m_sprites->currentIndex(), uint(INT_MAX))) : 0;
    // setValue() sends no signal when the bar already stands at the value, so selChanged() is
    // called directly. The blocker keeps it from running twice when the value does change.
    const QSignalBlocker block(m_sel);
    m_sel->setValue(qBound(0, current, m_sel->maximum()));
    selChanged(m_sel->value());
    resize(760, 520);
}

PalFXDlg::~PalFXDlg()
{
    m_timer.stop();
}

// Makes a spin box that reports to the given slot. The range is set before the connection, so a
// value shifted by the range does not reach m_params; the constructor's later defClicked() brings
// fields and record together.
QSpinBox *PalFXDlg::spin(const char *name, int min, int max, void (PalFXDlg::*slot)(int))
{
    auto *box = new QSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(min, max);
    connect(box, &QSpinBox::valueChanged, this, slot);
    return box;
}

// Each of these slots stores one field. The next timer step reads m_params afresh, so an edit
// shows without a restart of the effect.
void PalFXDlg::aRChanged(int value) { m_params.addRed = value; }
void PalFXDlg::aGChanged(int value) { m_params.addGreen = value; }
void PalFXDlg::aBChanged(int value) { m_params.addBlue = value; }
void PalFXDlg::mRChanged(int value) { m_params.mulRed = value; }
void PalFXDlg::mGChanged(int value) { m_params.mulGreen = value; }
void PalFXDlg::mBChanged(int value) { m_params.mulBlue = value; }
void PalFXDlg::sRChanged(int value) { m_params.sinRed = value; }
void PalFXDlg::sGChanged(int value) { m_params.sinGreen = value; }
void PalFXDlg::sBChanged(int value) { m_params.sinBlue = value; }
void PalFXDlg::pChanged(int value) { m_params.period = value; }
void PalFXDlg::cChanged(int value) { m_params.color = value; }
void PalFXDlg::iChanged(bool value) { m_params.invert = value; }

// Works through the fields so that their ranges apply: a value above AddMax is shown and stored as
// AddMax. The list that fills m_params at the end goes by position, so its order must match the
// members of PalFXParams; two swapped entries of the same type would still compile.
void PalFXDlg::setValues(const PalFXParams &params)
{
    // Each field's change signal brings its value into the record.
    m_addR->setValue(params.addRed);
    m_addG->setValue(params.addGreen);
    m_addB->setValue(params.addBlue);
    m_mulR->setValue(params.mulRed);
    m_mulG->setValue(params.mulGreen);
    m_mulB->setValue(params.mulBlue);
    m_sinR->setValue(params.sinRed);
    m_sinG->setValue(params.sinGreen);
    m_sinB->setValue(params.sinBlue);
    m_period->setValue(params.period);
    m_color->setValue(params.color);
    m_invert->setChecked(params.invert);
    // A field that already showed the value sends nothing; the record
    // takes what the fields show either way.
    m_params = {m_addR->value(), m_addG->value(), m_addB->value(), m_mulR->value(), m_mulG->value(),
                m_mulB->value(), m_sinR->value(), m_sinG->value(), m_sinB->value(), m_period->value(),
                m_color->value(), m_invert->isChecked()};
}

// Stops the steps and rewinds, so the next resume() plays from the start and not from where it
// stopped.
void PalFXDlg::pause()
{
    m_timer.stop();
    m_tick = 0;
}

void PalFXDlg::resume()
{
    m_timer.start();
}

void PalFXDlg::defClicked()
{
    pause();
    setValues(PalFXParams());
    resume();
}

// Shows the sprite at the position and takes its colours as the new base. If there is no sprite or
// its image is null, the earlier preview, base colours and counter stay, and only the animation
// restarts.
void PalFXDlg::selChanged(int position)
{
    pause();
    QSprite *sprite = m_sprites && position >= 0 ? m_sprites->at(uint(position)) : nullptr;
    const QImage image = sprite ? sprite->image(Remapped) : QImage();
    if (!image.isNull()) {
        m_preview->setImage(image);
        // Called by hand because the slider itself has not moved; it gives the new image the zoom
        // already chosen.
        on_horizontalSlider_valueChanged(m_zoom->value());
        // Cleared first, so that a table with fewer than 256 colours leaves none of the previous
        // sprite's in the upper entries. An image without a table leaves the whole base at its
        // default.
        m_base = QRGBPal();
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < table.size() && i < QRGBPal::Size; ++i)
            m_base[i] = QRGBA(table.at(i));
        // Position 0 with a maximum of 2 reads "1 / 3".
        m_counter->setText(QStringLiteral("%1 / %2").arg(position + 1).arg(m_sel->maximum() + 1));
    }
    resume();
}

// Starts from m_base each time and not from the colours last shown, so the effect does not add up
// from step to step.
QRGBPal PalFXDlg::previewColours() const
{
    return m_params.apply(m_base, m_tick);
}

void PalFXDlg::timerOut()
{
    // A true-colour image has no table to show the colours through.
    if (m_preview->image().format() == QImage::Format_Indexed8)
        m_preview->setColorTable(previewColours());
    // Counted after painting, so the first step after a pause shows tick 0. It also advances when
    // there is nothing to recolour.
    ++m_tick;
}

// Reads the clicked template into a copy of the current values, which reaches the fields only
// after a successful read. On either failure m_params and the fields stay as they are. The
// animation stays stopped until the message call returns.
void PalFXDlg::templClick(const QModelIndex &index)
{
    pause();
    if (index.isValid()) {
        PalFXParams params = m_params;
        QString error;
        switch (QPalFXModel::readTemplate(m_model->path(index.row()), params, &error)) {
        case QPalFXModel::Read:
            setValues(params);
            break;
        case QPalFXModel::Malformed:
            QUserPrompt::instance()->critical(tr("XML Error"),
                                              tr("The template \"%1\" is not valid XML; the values are unchanged.\n%2")
                                                  .arg(m_model->name(index.row()), error));
            break;
        case QPalFXModel::NotTemplate:
            QUserPrompt::instance()->warning(tr("PalFX template"),
                                             tr("\"%1\" is not a PalFX template; the values are unchanged.\n%2")
                                                 .arg(m_model->name(index.row()), error));
            break;
        }
    }
    resume();
}

void PalFXDlg::on_horizontalSlider_valueChanged(int value)
{
    // The two lowest positions shrink and the others enlarge in whole steps: 0 gives 0.25, 1 gives
    // 0.5, 2 gives 1, 3 gives 2 and 9 gives 8.
    const float factor = value <= 0 ? 0.25f : value == 1 ? 0.5f : float(value - 1);
    m_preview->setZoom(factor);
}

void PalFXDlg::on_pushButton_2_clicked()
{
    accept();
}

QString PalFXDlg::counterText() const
{
    return m_counter->text();
}

void PalFXDlg::saveClicked()
{
    const QString name = QInputDialog::getText(this, tr("Save as template"), tr("Template name:"));
    // Cancelling also returns an empty string, so it ends here quietly and does not reach the
    // warning about bad names.
    if (!name.isEmpty())
        saveTemplate(name);
}

// Checks the name before building a path from it, asks before replacing a file, and writes last,
// so every early return leaves the disk untouched. The name "glow" becomes glow.xml in the user's
// folder.
bool PalFXDlg::saveTemplate(const QString &name)
{
    const QString folder = m_model->userFolder();
    if (folder.isEmpty())
        return false;
    if (!QPalFXModel::isValidName(name)) {
        QUserPrompt::instance()->warning(tr("Save as template"),
                                         tr("\"%1\" cannot be a template name: it must not be empty, start with a "
                                            "dot or hold a slash.")
                                             .arg(name));
        return false;
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    // The question comes up only if the file exists, and any answer but Yes keeps the old one.
    if (QFileInfo::exists(path)
        && QUserPrompt::instance()->question(tr("Save as template"),
                                             tr("Your template \"%1\" exists. Replace it?").arg(name))
            != QUserPrompt::Yes)
        return false;
    QString error;
    if (!QPalFXModel::writeTemplate(path, m_params, &error)) {
        QUserPrompt::instance()->warning(tr("Save as template"),
                                         tr("The template could not be saved to \"%1\": %2")
                                             .arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    // The list has to be read again before row() can find a newly added name; the saved template
    // then becomes the current entry.
    m_model->reload();
    m_list->setCurrentIndex(m_model->index(m_model->row(name)));
    return true;
}
