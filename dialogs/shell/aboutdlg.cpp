/*
 * Builds the about box entirely in the constructor: a header grid on top, a tab widget with
 * acknowledgements and legal text below it, and an OK button at the bottom. Two small helpers make
 * the wrapped labels and the read-only text boxes that fill the tabs. Widgets get a parent when
 * they are made, so Qt deletes them with the dialog and the two member pointers own nothing. The
 * version and the rights holder come from static functions, which can be called without a dialog.
 */
#include "shell/aboutdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Names are not translated.
const char *const veryspecialThanks = "Elecbyte, the makers of the M.U.G.E.N. engine";
const char *const thanks =
    "The Qt Project, Lua.org (PUC-Rio), the luabind authors, the uchardet authors and the Mozilla "
    "Foundation's charset detector team, the libdeflate and zlib authors, the KDE Breeze icon designers, "
    "and everyone who makes and shares M.U.G.E.N. characters, stages, fonts and screen packs";

// Without Qt::AlignAbsolute the left alignment is mirrored in right-to-left layouts, so the text
// starts at the reading edge in either direction.
QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

// The text can still be selected and scrolled, which a label would not offer for a long list. With
// no editing there is nothing to undo, so no history is kept.
QPlainTextEdit *nameList(const QString &names, QWidget *parent)
{
    auto *box = new QPlainTextEdit(names, parent);
    box->setReadOnly(true);
    box->setUndoRedoEnabled(false);
    return box;
}

} // namespace

AboutDlg::AboutDlg(QWidget *parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
    , m_legal(nullptr)
{
    setObjectName(QStringLiteral("AboutDlg"));
    resize(400, 388);
    setWindowTitle(tr("About..."));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QGridLayout;
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("label"));
    icon->setMinimumWidth(75);
    icon->setAlignment(Qt::AlignCenter);
    icon->setScaledContents(false);
    icon->setPixmap(QPixmap(QStringLiteral(":/imgs/Imgs/zd3.png")));
    // Spans the three rows that hold the name, the version and the notice in column 1.
    top->addWidget(icon, 0, 0, 3, 1);
    auto *name = new QLabel(QStringLiteral("Zandrel"), this);
    name->setObjectName(QStringLiteral("name"));
    // Starts from the label's own font, so the family stays that of the application and only
    // weight and size differ.
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSize(10);
    name->setFont(bold);
    top->addWidget(name, 0, 1);
    auto *version = new QLabel(versionText(), this);
    version->setObjectName(QStringLiteral("ver"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(version, 1, 1);
    // The holder is put in through %1, so translators handle the sentence and not the name.
    auto *notice = new QLabel(tr("Author: %1. All rights reserved.").arg(holder()), this);
    notice->setObjectName(QStringLiteral("label_2"));
    notice->setWordWrap(true);
    top->addWidget(notice, 2, 1);
    // Gives spare width to the text column, while the icon column keeps to the width it needs.
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    auto *thanksTab = new QWidget(m_tabs);
    thanksTab->setObjectName(QStringLiteral("acknowledgements"));
    auto *thanksLayout = new QVBoxLayout(thanksTab);
    thanksLayout->addWidget(wrappedLabel(tr("Very special thanks to:"), thanksTab));
    QPlainTextEdit *special = nameList(QString::fromUtf8(veryspecialThanks), thanksTab);
    special->setObjectName(QStringLiteral("veryspecial"));
    // Caps the short list, which leaves the remaining height of the tab to the longer one below.
    special->setMaximumHeight(50);
    thanksLayout->addWidget(special);
    thanksLayout->addWidget(wrappedLabel(tr("Thanks to:"), thanksTab));
    QPlainTextEdit *others = nameList(QString::fromUtf8(thanks), thanksTab);
    others->setObjectName(QStringLiteral("thanks"));
    thanksLayout->addWidget(others);
    m_tabs->addTab(thanksTab, tr("Acknowledgements"));

    auto *legalTab = new QWidget(m_tabs);
    legalTab->setObjectName(QStringLiteral("legal"));
    auto *legalLayout = new QVBoxLayout(legalTab);
    // The whole notice is one translation source: changing any character here loses its existing
    // translations until they are updated. %1 is filled from qVersion(), the Qt version running,
    // which can differ from the one compiled against.
    const QString legal =
        tr("<p>Zandrel is built with the Qt toolkit %1 (The Qt Company Ltd. and other contributors), "
           "used under the GNU Lesser General Public License version 3. Its source is published at "
           "https://download.qt.io/ and in the distribution's source packages.</p>"
           "<p>The character set detection is uchardet, based on the universal charset detector of the "
           "Mozilla Foundation, used under the Mozilla Public License 1.1 (it is also offered under the "
           "GNU GPL 2 or later and the GNU LGPL 2.1 or later). Its source is published at "
           "https://www.freedesktop.org/wiki/Software/uchardet/.</p>"
           "<p>Zandrel is scriptable with Lua 5.2 (Copyright \u00a9 1994\u20132015 Lua.org, PUC-Rio), bound "
           "to C++ by luabind (Copyright \u00a9 2003 Daniel Wallin and Arvid Norberg), both under the MIT "
           "licence. Sprite and PNG data are compressed with zlib (Copyright \u00a9 1995\u20132022 "
           "Jean-loup Gailly and Mark Adler), under the zlib licence, and libdeflate (Copyright \u00a9 2016 "
           "Eric Biggers), under the MIT licence. The Classic icons are made from the Breeze icon theme "
           "of KDE, under the GNU LGPL 3.</p>"
           "<p>Zandrel is provided as is, without warranty of any kind, express or implied, including the "
           "warranties of merchantability and fitness for a particular purpose. In no event shall the "
           "authors be liable for any claim, damages or other liability arising from its use.</p>")
            .arg(QString::fromLatin1(qVersion()));
    // The notice is longer than the tab is high on a small screen: it scrolls
    // rather than being cut off.
    auto *scroll = new QScrollArea(legalTab);
    // Lets the label follow the width of the view, so its text wraps again when the dialog is
    // resized. Because it wraps, the horizontal scroll bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_legal = wrappedLabel(legal, scroll);
    m_legal->setObjectName(QStringLiteral("legalNotice"));
    // Set outright, so that the paragraph tags are read as markup without relying on Qt's
    // detection.
    m_legal->setTextFormat(Qt::RichText);
    m_legal->setMargin(6);
    m_legal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The scroll area takes ownership of the label here; m_legal stays valid as long as the area
    // lives.
    scroll->setWidget(m_legal);
    legalLayout->setContentsMargins(0, 0, 0, 0);
    legalLayout->addWidget(scroll);
    m_tabs->addTab(legalTab, tr("Legal information"));
    m_tabs->setCurrentIndex(0);
    layout->addWidget(m_tabs);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Replaces the size set at the start with one that fits the content, so it has to come after
    // the last widget is added.
    adjustSize();
}

AboutDlg::~AboutDlg() = default;

QString AboutDlg::versionText()
{
    return QStringLiteral("3.0.2000.2013");
}

QString AboutDlg::holder()
{
    return QStringLiteral("the Zandrel developers");
}
