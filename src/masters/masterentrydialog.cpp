/*
 * Provides the base of every master entry dialog and the small helpers the forms use. The
 * constructor builds the band, the field grid that forms fill with addLabel, addLineEdit and
 * addMultiLine, and the History, Save and Cancel buttons. The caller sets State and PK and calls
 * load(), which runs the form's initialize and then reads the record or proposes a code. save()
 * runs the form's checks and the required-box walk, then passes typedValues() to MasterEntryStore
 * inside a retryable write and unloads on success. Every way of closing ends in unload(), which
 * acts only once and refreshes the master list.
 */
#include "masters/masterentrydialog.h"

#include "foundation/ctlliner.h"
#include "foundation/forms.h"
#include "foundation/formhelpers.h"
#include "foundation/navigator.h"
#include "foundation/nsdatacombo.h"
#include "foundation/prompter.h"
#include "foundation/sharedresources.h"
#include "masters/frmmodificationhistory.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace ravlo {

// Any other widget type gives an empty text, so such a widget listed in requiredBoxes always
// counts as blank.
QString boxText(const QWidget *box)
{
    if (auto *e = qobject_cast<const QLineEdit *>(box))
        return e->text();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(box))
        return p->toPlainText();
    if (auto *c = qobject_cast<const QComboBox *>(box))
        return c->currentText();
    return {};
}

// A field absent from the record gives an invalid QVariant, whose text is empty, just as for NULL.
QString fieldText(const QVariantMap &record, const char *field)
{
    return record.value(QString::fromLatin1(field)).toString();
}

QComboBox *makeStatusBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cboStatus"));
    box->addItems({QStringLiteral("ACTIVE"), QStringLiteral("INACTIVE")});
    // Index 0 is ACTIVE, so a new entry starts active unless selectStatus changes it.
    box->setCurrentIndex(0);
    return box;
}

void selectStatus(QComboBox *box, const QString &status)
{
    // The match is exact and case-sensitive, so "active" or "ACTIVE " is not found.
    const int i = box->findText(status, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Throws instead of leaving the box on ACTIVE for a record stored otherwise.
    if (i < 0)
        throw InputError(QStringLiteral("The stored status \"%1\" is neither ACTIVE nor INACTIVE.").arg(status));
    box->setCurrentIndex(i);
}

// Customized flags give only a title and a close box, with no minimize or maximize, on a
// fixed-size dialog.
MasterEntryDialog::MasterEntryDialog(const Setup &setup, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      m_setup(setup)
{
    setObjectName(QString::fromLatin1(setup.objectName));
    setModal(true);
    setWindowTitle(QStringLiteral("Create New Entry"));
    // Boxes the user cannot type into look it.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: palette(window); }"));

    // The white band with the form's picture and what to do.
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("picBand"));
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    band->setPalette(pal);
    auto *picture = new QLabel(band);
    picture->setObjectName(QStringLiteral("picIcon"));
    // Falls back to an icon from the shared 16x16 set when the list key has none of its own.
    QIcon icon = toolbarIcon(setup.listKey);
    if (icon.isNull())
        icon = i16x16().icon(2);
    picture->setPixmap(icon.pixmap(32, 32));
    auto *bandText = new QLabel(setup.bandText, band);
    bandText->setObjectName(QStringLiteral("lblBand"));
    bandText->setWordWrap(true);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(12, 10, 12, 10);
    bandLayout->setSpacing(12);
    bandLayout->addWidget(picture, 0, Qt::AlignVCenter);
    bandLayout->addWidget(bandText, 1);

    auto *fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("fraFields"));
    // addLabel, placeBox and the forms' grid() calls all fill this layout.
    m_grid = new QGridLayout(fields);
    m_grid->setContentsMargins(16, 12, 16, 12);
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(6);

    cmdHistory = makeButton(this, QStringLiteral("cmdHistory"), setup.historyCaption);
    cmdSave = makeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    // History stays disabled until load() finds State 1.
    cmdHistory->setEnabled(false);
    for (QPushButton *b : {cmdSave, cmdCancel})
        b->setMinimumWidth(90);
    connect(cmdSave, &QPushButton::clicked, this, &MasterEntryDialog::save);
    connect(cmdCancel, &QPushButton::clicked, this, &MasterEntryDialog::unload);
    connect(cmdHistory, &QPushButton::clicked, this, &MasterEntryDialog::showHistory);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 12);
    buttons->addWidget(cmdHistory);
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(band);
    root->addWidget(new CtlLiner(this));
    root->addWidget(fields);
    auto *liner = new CtlLiner(this);
    liner->setObjectName(QStringLiteral("CtlLiner2"));
    root->addWidget(liner);
    root->addLayout(buttons);
    // The dialog takes exactly the size its contents need and cannot be resized; it grows as forms
    // add rows.
    root->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel *MasterEntryDialog::addLabel(const char *name, const QString &text, int row, int column)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    // Markup in a caption is shown as typed, not rendered.
    label->setTextFormat(Qt::PlainText);
    m_grid->addWidget(label, row, column, Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLabel *MasterEntryDialog::placeBox(QWidget *box, int row, int column, int columnSpan)
{
    m_grid->addWidget(box, row, column, 1, columnSpan);
    // A box placed at row 2, column 1 looks for the label at (2, 0), so the label must be added
    // first; column 0 has no left cell.
    QLayoutItem *item = column > 0 ? m_grid->itemAtPosition(row, column - 1) : nullptr;
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    // Only a QLabel in that cell is bound; an empty cell or another widget gives null.
    if (label)
        bindLabel(label, box);
    return label;
}

QLineEdit *MasterEntryDialog::addLineEdit(const char *name, int row, int column, int columnSpan)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    placeBox(box, row, column, columnSpan);
    return box;
}

QPlainTextEdit *MasterEntryDialog::addMultiLine(const char *name, int row, int column, int columnSpan)
{
    auto *box = new QPlainTextEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the box instead of inserting a tab character.
    box->setTabChangesFocus(true);
    box->setFixedHeight(56);
    selectAllOnFocus(box);
    if (QLabel *label = placeBox(box, row, column, columnSpan)) {
        // Level with the box's first line.
        m_grid->setAlignment(label, Qt::AlignLeft | Qt::AlignTop);
        // The 4-pixel top margin, with top alignment, brings the label level with the box's first
        // line.
        label->setContentsMargins(0, 4, 0, 0);
    }
    return box;
}

void MasterEntryDialog::setCodeBox(QLineEdit *box)
{
    // Only one code box is kept; a second call replaces the first.
    m_codeBox = box;
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    box->setStyleSheet(QStringLiteral("QLineEdit { color: #804000; }"));
}

void MasterEntryDialog::enterMovesFocus(const QList<QWidget *> &controls)
{
    for (QWidget *w : controls) {
        // A look-up box is followed through its keyPressed signal, not through the event filter.
        if (auto *combo = qobject_cast<NSDataCombo *>(w)) {
            connect(combo, &NSDataCombo::keyPressed, this, [this](int key) {
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    focusNextChild();
            });
        } else {
            w->installEventFilter(this);
        }
    }
}

void MasterEntryDialog::chainTabOrder(const QList<QWidget *> &controls)
{
    QList<QWidget *> chain = controls;
    // The buttons always come last: Save, Cancel, then History.
    chain << cmdSave << cmdCancel << cmdHistory;
    // Each pair is linked in turn; three controls plus the three buttons make five setTabOrder
    // calls.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

bool MasterEntryDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The Enter re-sent below passes through this filter again, and the flag lets it reach the
    // control instead of recursing.
    if (event->type() == QEvent::KeyPress && !m_forwardingEnter) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The control gets its Enter first (a new line in a multi-line box), then the focus moves on.
            m_forwardingEnter = true;
            // sendEvent delivers the key at once, so the control handles Enter before the focus
            // moves.
            QCoreApplication::sendEvent(watched, event);
            m_forwardingEnter = false;
            focusNextChild();
            // Returning true stops the original event, so the control does not get Enter twice.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MasterEntryDialog::load()
{
    try {
        // The dialog is sized to its fully built contents before CenterForm places it.
        adjustSize();
        CenterForm(this);
        // The form's own setup runs before the record is shown or a code is proposed.
        initialize();
        if (State == 1) {
            setWindowTitle(QStringLiteral("Modify Entry"));
            // The code names the record: changing it here could overwrite another one.
            if (m_codeBox)
                m_codeBox->setReadOnly(true);
            cmdHistory->setEnabled(true);
            showRecord(MasterEntryStore::find(m_setup.table, PK));
        } else {
            setWindowTitle(QStringLiteral("Create New Entry"));
            cmdHistory->setEnabled(false);
            // A table with zero code digits, such as zip codes, gets no proposal, and its code box
            // stays empty.
            if (m_codeBox && m_setup.table.codeDigits > 0) {
                // This only reads the counter and takes nothing. For example, a counter at 41 with
                // "UST-00042" unused proposes "UST-00042", and insert takes a code afresh only if
                // this one is left unchanged.
                m_proposed = MasterEntryStore::proposedCode(m_setup.table);
                m_codeBox->setText(m_proposed);
            }
        }
    } catch (const Failure &e) {
        // An empty loadTitle uses the caption that State has just set.
        showError(m_setup.loadLabels, m_setup.loadTitle.isEmpty() ? windowTitle() : m_setup.loadTitle, e);
    } catch (const std::exception &e) {
        // Other exceptions are shown as a Failure numbered "0" with their own text.
        showError(m_setup.loadLabels, m_setup.loadTitle.isEmpty() ? windowTitle() : m_setup.loadTitle,
                  Failure(QStringLiteral("0"), QString::fromUtf8(e.what())));
    }
    // The focus is set even when the load failed, since the dialog still opens.
    if (QWidget *first = firstBox())
        first->setFocus();
}

void MasterEntryDialog::save()
{
    // The form's own checks run before the blanks are looked for.
    if (!checkTyped())
        return;
    for (QWidget *box : requiredBoxes()) {
        // Blanks are text: only an empty box stops the save.
        if (boxText(box).isEmpty()) {
            // The message names the box by its object name, for example "txtDescription could not
            // be left blank. Please complete the field."
            say(windowTitle(), box->objectName() + QStringLiteral(" could not be left blank. Please complete the field."),
                Icon::Exclamation);
            box->setFocus();
            return;
        }
    }
    // Any State other than 0 or 1 saves nothing and says nothing.
    if (State != 0 && State != 1)
        return;
    std::optional<Failure> failure;
    try {
        const QVariantMap values = typedValues();
        // The same values saved again after an unclear failure keep their operation id.
        QStringList what{QString::number(State), PK};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            what << it.key() + QLatin1Char('=') + it.value().toString();
        m_write.run(what.join(QLatin1Char('\x1f')), [&](const QString &opId) {
            if (State == 0) {
                // m_proposed lets the store tell whether the user kept the proposed code.
                const QString saved = MasterEntryStore::insert(m_setup.table, values, m_proposed, opId);
                // Another client saved the proposed code meanwhile: show the one this record got.
                if (m_codeBox)
                    m_codeBox->setText(saved);
            } else {
                MasterEntryStore::update(m_setup.table, PK, values, opId);
            }
        });
    } catch (const Failure &e) {
        // The failure is kept and shown after the try has ended.
        failure = e;
    } catch (const std::exception &e) {
        failure = Failure(QStringLiteral("0"), QString::fromUtf8(e.what()));
    }
    if (failure) {
        // Without its own message the form shows only the error; with one, the message goes above
        // the formatted error, with the error icon.
        if (m_setup.saveFailedMessage.isEmpty())
            showError(m_setup.loadLabels, windowTitle(), *failure);
        else
            say(windowTitle(), m_setup.saveFailedMessage + QLatin1Char('\n') + m_setup.loadLabels.format(*failure),
                Icon::Critical);
        return;
    }
    // A create shows insertedMessage and a modify shows modifiedMessage.
    say(windowTitle(), State == 0 ? m_setup.insertedMessage : m_setup.modifiedMessage, Icon::Information);
    // The dialog closes only after a successful save; a failure keeps what was typed.
    unload();
}

void MasterEntryDialog::showHistory()
{
    // Only a stored record has a history to show.
    if (State != 1)
        return;
    frmModificationHistory::showModal(this, m_setup.table.table, PK);
}

void MasterEntryDialog::unload()
{
    // Cancel, a successful save, the close box and Esc all end here, and only the first call
    // unloads and refreshes the list.
    if (m_unloading)
        return;
    m_unloading = true;
    Forms::unloadWidget(this);
    // The refresh captures a copy of the list key, not the dialog.
    reportErrors(m_setup.loadLabels, windowTitle(),
                 [key = m_setup.listKey] { Navigator::get().refreshMasterList(key); });
}

void MasterEntryDialog::closeEvent(QCloseEvent *event)
{
    // The close is accepted; unload() does the unloading.
    event->accept();
    unload();
}

// Esc closes as the close box does, so the list is refreshed either way.
void MasterEntryDialog::reject() { unload(); }

void MasterEntryDialog::keyPressEvent(QKeyEvent *event)
{
    // The form does not preview its fields' keys: Esc closes it only when the
    // form itself has the key, never while a field (or button) has the focus,
    // where it would throw away what was typed.
    QWidget *focus = focusWidget();
    // Esc pressed while a child has the focus is swallowed here, so the dialog stays open and
    // keeps what was typed.
    if (event->matches(QKeySequence::Cancel) && focus && focus != this) {
        event->accept();
        return;
    }
    // With no child focused, QDialog turns Esc into reject(), which unloads.
    QDialog::keyPressEvent(event);
}

} // namespace ravlo
