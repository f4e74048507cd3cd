/*
 * The list screen shared by the master tables: the constructor builds the title bar, an optional
 * quick-search row, the report list and either a button frame or a vertical toolbar, all chosen by
 * the MasterTable it holds. load, search and ReloadListview put rows from MasterStore into m_rows
 * and hand them to FillListview. The list's selection signal keeps m_selectedKey and
 * m_selectedName, which Update and Delete read through CommandPass; the callers that refill the
 * list clear them. Once the widget sits in a workspace subwindow, it filters that frame's events
 * for resizing and maximising, and layoutControls places every control in twips converted to
 * pixels.
 */
#include "masters/masterlist.h"

#include "foundation/errors.h"
#include "foundation/exportflow.h"
#include "foundation/formhelpers.h"
#include "foundation/navigator.h"
#include "foundation/prompter.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "foundation/twips.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace ravlo {

namespace {
// The command words: buttons and toolbar actions carry them as their command, and CommandPass
// compares against these same constants.
const QString kNew = QStringLiteral("New");
const QString kUpdate = QStringLiteral("Update");
const QString kDelete = QStringLiteral("Delete");
const QString kRefresh = QStringLiteral("Refresh");
const QString kExport = QStringLiteral("Export");
const QString kClose = QStringLiteral("Close");

// Layout, in twips. The list's left edge and top follow the member's controls;
// the rest keeps the margins of the sizable lists (width - 1450, height - 950).
constexpr int kMargin = 50;
constexpr int kBarTop = 50;
constexpr int kBarHeight = 360;
constexpr int kSearchTop = 480;
constexpr int kSearchHeight = 330;
// With the button frame, fraLeft gets 1440 - 50 - 105 = 1285 twips of width, room for a 1215-twip
// button set 60 twips in.
constexpr int kListLeftButtons = 1440;
constexpr int kToolbarWidth = 570;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
// One button height (375) plus a 60-twip gap.
constexpr int kButtonStep = 435;
} // namespace

// m_table is a reference, so the MasterTable passed in must outlive this widget.
MasterList::MasterList(const MasterTable &table, QWidget *parent) : QWidget(parent), m_table(table)
{
    setObjectName(m_table.formName);
    setWindowTitle(m_table.caption);
    setWindowIcon(i16x16().icon(m_table.rowImage));
    setAttribute(Qt::WA_DeleteOnClose);

    shpBar = new QFrame(this);
    shpBar->setObjectName(QStringLiteral("shpBar"));
    shpBar->setStyleSheet(QStringLiteral("QFrame#shpBar { background: #6b7785; border: none; }"));
    lblTitle = new QLabel(m_table.title, shpBar);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold; padding-left: 6px;"));

    // Without a search the search members stay null; activate, search and layoutControls test them
    // before use.
    if (m_table.search != MasterTable::Search::None)
        buildSearch();

    lvList = new ReportView(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setAccessibleName(m_table.title);
    connect(lvList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QList<int> rows = lvList->selectedRows();
        // A selection that becomes empty leaves the last key and name in place.
        if (rows.isEmpty())
            return;
        // Of several selected rows, the one clicked last.
        const int row = lvList->currentRow() >= 0 ? lvList->currentRow() : rows.constFirst();
        // Column 0 holds the code and column 1 the name; Update and Delete read only these two.
        m_selectedKey = lvList->text(row, 0);
        m_selectedName = lvList->text(row, 1);
    });
    // A double-click does what the Update command does, including its no-selection message.
    connect(lvList, &ReportView::rowDoubleClicked, this, [this] { CommandPass(kUpdate); });

    if (m_table.commands == MasterTable::Commands::Buttons)
        buildButtons();
    else
        buildToolbar();

    // A fixed window takes its size from the table; a sizable one starts at the list minimum.
    if (m_table.window == MasterTable::Window::Fixed)
        setFixedSize(twipsToPixels(m_table.widthTwips, this), twipsToPixels(m_table.heightTwips, this));
    else
        resize(twipsToPixels(kListMinWidthTwips, this), twipsToPixels(kListMinHeightTwips, this));
    // Called from the constructor, this runs MasterList's own layoutControls, not a member's
    // override; later resizes reach the override.
    layoutControls();
}

void MasterList::buildSearch()
{
    searchLabel = new QLabel(QStringLiteral("Quick Search:"), this);
    searchLabel->setObjectName(m_table.searchLabelName);
    cboFields = new QComboBox(this);
    cboFields->setObjectName(QStringLiteral("cboFields"));
    cboFields->setEditable(false);
    bindLabel(searchLabel, cboFields);
    selectAllOnFocus(cboFields);
    arrow = new QLabel(this);
    arrow->setObjectName(m_table.arrowName);
    arrow->setAlignment(Qt::AlignCenter);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setAccessibleName(QStringLiteral("Search text"));
    txtSearch->setPlaceholderText(QStringLiteral("Starts with..."));
    selectAllOnFocus(txtSearch);
    cmdSearch = makeButton(this, QStringLiteral("cmdSearch"), QStringLiteral("&Search"));
    connect(cmdSearch, &QPushButton::clicked, this, [this] { search(); });
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] { search(); });
}

void MasterList::buildButtons()
{
    fraLeft = new QFrame(this);
    fraLeft->setObjectName(QStringLiteral("fraLeft"));
    fraLeft->setFrameShape(QFrame::StyledPanel);
    // Object name and command word; the order matters, as layoutControls puts the first four at
    // the top of the frame and the last two at the bottom.
    const QList<QPair<QString, QString>> buttons{
        {QStringLiteral("cmdNew"), kNew},       {QStringLiteral("cmdUpdate"), kUpdate},
        {QStringLiteral("cmdDelete"), kDelete}, {QStringLiteral("cmdRefresh"), kRefresh},
        {m_table.exportButtonName, kExport},    {m_table.closeButtonName, kClose},
    };
    for (const auto &[name, word] : buttons) {
        QPushButton *b = makeButton(fraLeft, name, QLatin1Char('&') + word);
        // A structured binding cannot be captured directly before C++20, so the word is copied
        // into the lambda.
        connect(b, &QPushButton::clicked, this, [this, word = word] { CommandPass(word); });
        commandButtons << b;
    }
}

void MasterList::buildToolbar()
{
    tbMenu = new QToolBar(this);
    tbMenu->setObjectName(QStringLiteral("tbMenu"));
    tbMenu->setOrientation(Qt::Vertical);
    tbMenu->setMovable(false);
    tbMenu->setFloatable(false);
    tbMenu->setIconSize(QSize(16, 16));
    tbMenu->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The form's own six pictures, in command order.
    const QList<QPair<QString, QStyle::StandardPixmap>> buttons{
        {kNew, QStyle::SP_FileIcon},          {kUpdate, QStyle::SP_FileDialogDetailedView},
        {kDelete, QStyle::SP_TrashIcon},      {kRefresh, QStyle::SP_BrowserReload},
        {kExport, QStyle::SP_DialogSaveButton}, {kClose, QStyle::SP_DialogCloseButton},
    };
    for (const auto &[word, pixmap] : buttons) {
        QAction *a = tbMenu->addAction(style()->standardIcon(pixmap), word);
        a->setObjectName(QStringLiteral("tb_") + word);
        // The action's data holds its command word, read back when it is triggered.
        a->setData(word);
        a->setToolTip(word);
        connect(a, &QAction::triggered, this, [this, a] { CommandPass(a->data().toString()); });
    }
}

void MasterList::load()
{
    reportErrors(m_table.openLabels, m_table.openErrorTitle(), [this] {
        if (arrow)
            arrow->setPixmap(i16x16().pixmap(6));
        m_rows = MasterStore::rows(m_table);
        // With no rows FillListview is not called, so the list stays without columns.
        if (!m_rows.isEmpty()) {
            FillListview();
            clearSelection();
        } else {
            say(m_table.caption, m_table.emptyOnOpen, Icon::Exclamation);
        }
    });
}

void MasterList::activate()
{
    if (m_table.window == MasterTable::Window::Fixed)
        frameOf(this)->move(0, 0);
    if (cboFields) {
        cboFields->clear();
        for (int c = 0; c < lvList->columnCount(); ++c)
            cboFields->addItem(lvList->headerText(c));
        // The second column is chosen when there is one: headers Code, Name, Phone give index 1,
        // Name. With fewer than two columns no field is chosen, and a search then finds nothing.
        cboFields->setCurrentIndex(cboFields->count() > 1 ? 1 : -1);
    }
    // After the workspace has handed the focus around the newly active child.
    if (txtSearch)
        QTimer::singleShot(0, txtSearch, [box = txtSearch] { box->setFocus(); });
}

void MasterList::FillListview()
{
    // Columns are rebuilt on every fill, so a fill always matches m_table.columns whatever the
    // list showed before.
    lvList->clearColumns();
    for (const MasterColumn &c : m_table.columns)
        lvList->addColumn(c.field, c.widthTwips);
    lvList->setFullRowSelect(m_table.fullRowSelect);
    lvList->setRows(m_rows, i16x16().icon(m_table.rowImage));
    // The codes name the rows: their column is never too narrow to read them.
    lvList->widenToContents(0);
}

void MasterList::ReloadListview()
{
    // The selection is cleared before the read, so after a failed read the old rows are shown but
    // none counts as selected.
    clearSelection();
    // A failed read leaves the list as it was.
    ignoreErrors([this] {
        m_rows = MasterStore::rows(m_table);
        FillListview();
    });
}

void MasterList::search()
{
    if (!txtSearch)
        return;
    const QString typed = txtSearch->text();
    // Only this mode skips a blank search; the other modes send the blank text to the query.
    if (m_table.search == MasterTable::Search::BlankKeepsList && typed.trimmed().isEmpty())
        return;
    QVector<QStringList> found;
    // A query that fails (no field chosen yet) finds nothing.
    ignoreErrors([&] { found = MasterStore::search(m_table, cboFields->currentText(), typed); });
    // When nothing is found, m_rows and the list keep the previous rows and only the message is
    // shown.
    if (!found.isEmpty()) {
        m_rows = std::move(found);
        FillListview();
        clearSelection();
        return;
    }
    say(m_table.caption, m_table.notFound, Icon::Exclamation);
    if (m_table.refocusAfterNotFound)
        txtSearch->setFocus();
}

// A word matching no constant falls through every branch and does nothing.
void MasterList::CommandPass(const QString &word)
{
    reportErrors(m_table.commandLabels, m_table.caption, [&] {
        if (word == kNew)
            commandNew();
        else if (word == kUpdate)
            commandUpdate();
        else if (word == kDelete)
            commandDelete();
        else if (word == kRefresh)
            ReloadListview();
        else if (word == kExport)
            runExportCommand(lvList, m_table.caption, [this] { ReloadListview(); });
        else if (word == kClose)
            frameOf(this)->close();
    });
}

void MasterList::commandNew()
{
    // Mode 0 and no key for a new record.
    Navigator::get().showMasterEntry(m_table.key, 0, QString());
}

void MasterList::commandUpdate()
{
    if (m_selectedKey.trimmed().isEmpty()) {
        say(m_table.caption, m_table.updateNoSelection, Icon::Exclamation);
        return;
    }
    // Mode 1 with the code of the row last clicked.
    Navigator::get().showMasterEntry(m_table.key, 1, m_selectedKey);
}

void MasterList::commandDelete()
{
    // The checks run in order (rows present, a selection, the guard, the confirmation); the first
    // that fails stops the delete with its message.
    if (lvList->rowCount() == 0) {
        say(m_table.caption, QStringLiteral("There's no record to modify or delete!"), Icon::Exclamation);
        return;
    }
    if (m_selectedKey.trimmed().isEmpty()) {
        say(m_table.caption, m_table.deleteNoSelection, Icon::Exclamation);
        return;
    }
    // The guard gets both code and name; when it reports the record in use, its message is shown
    // and nothing is deleted.
    if (MasterStore::inUse(m_table, m_selectedKey, m_selectedName)) {
        say(m_table.caption, m_table.guard.message, Icon::Exclamation);
        return;
    }
    if (say(m_table.caption, QStringLiteral("Are you sure you want to delete ") + m_selectedName + QLatin1Char('?'),
            Icon::Critical, Buttons::YesNo)
        != Answer::Yes)
        return;
    deleteSelected();
}

void MasterList::deleteSelected()
{
    // If this throws, the selection, message and reload below are skipped and the error reaches
    // CommandPass's reportErrors.
    MasterStore::remove(m_table, m_selectedKey);
    // The row is gone whatever the reload does.
    clearSelection();
    say(m_table.caption, QStringLiteral("Selected record successfully deleted!"), Icon::Information);
    ReloadListview();
}

void MasterList::clearSelection()
{
    m_selectedKey.clear();
    m_selectedName.clear();
}

void MasterList::adoptFrame(QMdiSubWindow *frame)
{
    // The filter lets eventFilter see the frame's resize and state-change events, which the widget
    // itself does not receive.
    frame->installEventFilter(this);
    frame->setWindowIcon(windowIcon());
    // CustomizeWindowHint with only these hints leaves a fixed window without minimise and
    // maximise buttons.
    if (m_table.window == MasterTable::Window::Fixed)
        frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    whenSubWindowActivated(frame, this, [this] { activate(); });
}

bool MasterList::event(QEvent *e)
{
    // The widget is put into its QMdiSubWindow after construction, so the frame is adopted here,
    // not in the constructor.
    if (e->type() == QEvent::ParentChange) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            adoptFrame(sub);
    } else if (e->type() == QEvent::WindowActivate && isWindow()) {
        // Inside the workspace the subwindow's own activation counts instead.
        activate();
    }
    return QWidget::event(e);
}

bool MasterList::eventFilter(QObject *watched, QEvent *e)
{
    // Only the adopted frame's events are handled; any other watched object passes straight to
    // QWidget.
    if (watched != parentWidget())
        return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::Resize) {
        snapToMinimum();
        // Tables with moveOnResize go back to the workspace corner after every resize.
        if (m_table.moveOnResize)
            frameOf(this)->move(0, 0);
    } else if (e->type() == QEvent::WindowStateChange && m_table.window == MasterTable::Window::Fixed
               && frameOf(this)->isMaximized()) {
        // The workspace maximises a child activated after a maximised one; a
        // fixed window keeps its size in the corner.
        frameOf(this)->showNormal();
        frameOf(this)->move(0, 0);
    }
    return QWidget::eventFilter(watched, e);
}

void MasterList::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A top-level window snaps itself here; inside the workspace the frame's resize does it
    // through eventFilter.
    if (isWindow())
        snapToMinimum();
    layoutControls();
}

void MasterList::snapToMinimum()
{
    // Fixed windows are never snapped; only sizable ones keep the list minimum.
    if (m_table.window == MasterTable::Window::Sizable)
        keepListMinimum(this, true);
}

void MasterList::placeSearchRow(int leftTwips)
{
    auto px = [this](int twips) { return twipsToPixels(twips, this); };
    // Each control starts 60 twips after the previous one: from 1440 with a 1100-twip label, the
    // combo starts at 2600, the arrow at 4360, the text at 4720 and the button at 6980.
    int x = leftTwips;
    auto place = [&](QWidget *w, int widthTwips) {
        w->setGeometry(px(x), px(kSearchTop), px(widthTwips), px(kSearchHeight));
        x += widthTwips + 60;
    };
    place(searchLabel, pixelsToTwips(searchLabel->sizeHint().width(), this));
    place(cboFields, 1700);
    place(arrow, 300);
    place(txtSearch, 2200);
    place(cmdSearch, 1000);
}

void MasterList::layoutControls()
{
    // A minimised frame reports a tiny size; placing the controls for it would squeeze them, so
    // they keep their geometry.
    if (frameOf(this)->isMinimized())
        return;
    auto px = [this](int twips) { return twipsToPixels(twips, this); };
    const int inner = pixelsToTwips(width(), this);
    const int innerHeight = pixelsToTwips(height(), this);
    const bool buttons = m_table.commands == MasterTable::Commands::Buttons;
    // With the toolbar the list starts at 50 + 570 + 60 = 680 twips.
    const int listLeft = buttons ? kListLeftButtons : kMargin + kToolbarWidth + 60;
    // The search row ends at 480 + 330 = 810, so with one the list starts at 900; without one it
    // takes the row's place at 480.
    const int listTop = cboFields ? 900 : kSearchTop;
    // For a 9000-twip-wide widget with buttons the list is 9000 - 1440 - 10 = 7550 twips wide.
    const int listWidth = inner - listLeft - 10;
    const int listHeight = innerHeight - listTop - kMargin;

    shpBar->setGeometry(px(kMargin), px(kBarTop), px(inner - 80), px(kBarHeight));
    lblTitle->setGeometry(0, 0, shpBar->width(), shpBar->height());
    if (cboFields)
        placeSearchRow(listLeft);
    lvList->setGeometry(px(listLeft), px(listTop), px(listWidth), px(listHeight));
    if (fraLeft) {
        // The frame starts 60 twips above the list and is as tall as the list, in pixels.
        fraLeft->setGeometry(px(kMargin), px(listTop - 60), px(listLeft - kMargin - 105), lvList->height());
        const int frameHeight = pixelsToTwips(fraLeft->height(), this);
        for (int i = 0; i < commandButtons.size(); ++i) {
            // New, Update, Delete, Refresh from the top; Export and Close at the bottom.
            const int top = i < 4 ? 120 + i * kButtonStep : frameHeight - 120 - kButtonHeight - (5 - i) * kButtonStep;
            commandButtons.at(i)->setGeometry(px(60), px(top), px(kButtonWidth), px(kButtonHeight));
        }
    }
    if (tbMenu)
        tbMenu->setGeometry(px(kMargin), px(listTop), px(kToolbarWidth), lvList->height());
}

} // namespace ravlo
