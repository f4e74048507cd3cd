/*
 * Backs the product entry dialog on top of MasterEntryDialog. The constructor lays the boxes out
 * on the base's grid, sets the tab and Enter order, and wires the two New buttons to the category
 * and supplier entry screens. InitializeNSD, run from initialize, sets up the three look-up combos
 * and then reads their rows. showRecord copies a stored row into the boxes, and typedValues reads
 * them back into the field map that the base saves, using PriceBox amounts for the prices and
 * codeOf for the codes. checkTyped stops a typed price that does not parse, and priceText throws
 * InputError if one still reaches typedValues.
 */
#include "sales/frmproductae.h"

#include "foundation/formhelpers.h"
#include "foundation/navigator.h"
#include "foundation/nsdatacombo.h"
#include "foundation/prompter.h"
#include "foundation/sharedresources.h"
#include "sales/pricebox.h"
#include "sales/productstore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ravlo {

namespace {

// The code of the chosen row; a code that is no row of the table (a stored
// one since deleted) is kept as shown rather than dropped.
QString codeOf(const NSDataCombo *combo)
{
    // value() is the bound code of the row that matched. When it is empty, the trimmed text of the
    // box is returned instead, so an empty box gives an empty code.
    const QString chosen = combo->value();
    return chosen.isEmpty() ? combo->text().trimmed() : chosen;
}

// Stores prices as Money::toString gives them, not as the comma-grouped text the box shows.
QString priceText(const PriceBox *box)
{
    const std::optional<Money> amount = box->amount();
    // The message names the box by its object name, for example txtUnitPrice, and quotes the text
    // as typed.
    if (!amount)
        throw InputError(QStringLiteral("%1 \"%2\" is not a price.").arg(box->objectName(), box->text()));
    return amount->toString();
}

} // namespace

// The base takes its form name, entry table, caption, prompt, history button label and messages
// from this one aggregate. ProductStore::entryTable decides which columns are saved.
frmProductAE::frmProductAE(QWidget *parent)
    : MasterEntryDialog({"frmProductAE", ProductStore::entryTable(), QStringLiteral("Product"),
                         QStringLiteral("Please fill up all fields provided below. Add/Update product/item record."),
                         QStringLiteral("&Modification History"),
                         QStringLiteral("New product/sku has been successfully saved!"), ErrorLabels::unbroken(),
                         QString(), QStringLiteral("Information successfully saved!"),
                         QStringLiteral("An error occurred while saving record in progress!")},
                        parent)
{
    // Labels go in column 0 and boxes in column 1. On the price row, column 2 holds the second
    // label and column 3 the second box.
    QGridLayout *g = grid();
    addLabel("lblProductCD", QStringLiteral("ProductCD"), 0, 0);
    txtProductCD = addLineEdit("txtProductCD", 0, 1);
    setCodeBox(txtProductCD);
    addLabel("lblDescription", QStringLiteral("Description"), 1, 0);
    txtDescription = addLineEdit("txtDescription", 1, 1, 3);

    QLabel *categoryLabel = addLabel("lblCategoryCD", QStringLiteral("CategoryCD"), 2, 0);
    txtCategoryCD = new NSDataCombo(this);
    txtCategoryCD->setObjectName(QStringLiteral("txtCategoryCD"));
    // The combo is not placed here. addNewButton puts it on the grid together with its New button.
    bindLabel(categoryLabel, txtCategoryCD);
    cmdNewCategory = addNewButton("cmdNewCategory", txtCategoryCD, 2);
    QLabel *supplierLabel = addLabel("lblSupplierCD", QStringLiteral("SupplierCD"), 3, 0);
    txtSupplierCD = new NSDataCombo(this);
    txtSupplierCD->setObjectName(QStringLiteral("txtSupplierCD"));
    bindLabel(supplierLabel, txtSupplierCD);
    cmdNewSupplier = addNewButton("cmdNewSupplier", txtSupplierCD, 3);

    addLabel("lblUnitPrice", QStringLiteral("Unit Price"), 4, 0);
    txtUnitPrice = addPriceBox("txtUnitPrice", 4, 1);
    addLabel("lblSellingPrice", QStringLiteral("Selling Price"), 4, 2);
    txtSellingPrice = addPriceBox("txtSellingPrice", 4, 3);

    addLabel("lblStatusCD", QStringLiteral("StatusCD"), 5, 0);
    txtStatusCD = new NSDataCombo(this);
    txtStatusCD->setObjectName(QStringLiteral("txtStatusCD"));
    // Status has no New button, so its combo goes straight into the grid cell.
    placeBox(txtStatusCD, 5, 1);

    addLabel("lblRemarks", QStringLiteral("Remarks"), 6, 0);
    txtRemarks = addMultiLine("txtRemarks", 6, 1, 3);
    // Sets minimum widths for the two columns that hold boxes.
    g->setColumnMinimumWidth(1, 230);
    g->setColumnMinimumWidth(3, 150);

    // Each New button comes right after its combo in the tab order. The Enter list below leaves
    // out both New buttons and the remarks box.
    const QList<QWidget *> order{txtProductCD, txtDescription, txtCategoryCD, cmdNewCategory, txtSupplierCD,
                                 cmdNewSupplier, txtUnitPrice, txtSellingPrice, txtStatusCD, txtRemarks};
    chainTabOrder(order);
    enterMovesFocus({txtProductCD, txtDescription, txtCategoryCD, txtSupplierCD, txtUnitPrice, txtSellingPrice,
                     txtStatusCD});
    for (NSDataCombo *combo : {txtCategoryCD, txtSupplierCD, txtStatusCD})
        selectAllOnFocus(combo);
    // The casts are needed because a braced list must have one element type, and PriceBox derives
    // from QLineEdit.
    for (QLineEdit *box : {txtProductCD, txtDescription, static_cast<QLineEdit *>(txtUnitPrice),
                           static_cast<QLineEdit *>(txtSellingPrice)})
        selectAllOnFocus(box);

    // Neither lambda captures this. Both reach the entry screens through the Navigator singleton.
    connect(cmdNewCategory, &QPushButton::clicked, this, [] {
        ignoreErrors([] { Navigator::get().showMasterEntry(QStringLiteral("Category"), 0, QString()); });
    });
    connect(cmdNewSupplier, &QPushButton::clicked, this, [] {
        ignoreErrors([] { Navigator::get().showMasterEntry(QStringLiteral("Supplier"), 0, QString()); });
    });
}

// Prices are right-aligned so the digits of amounts line up.
PriceBox *frmProductAE::addPriceBox(const char *name, int row, int column)
{
    auto *box = new PriceBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeBox(box, row, column);
    return box;
}

// Puts the combo and its button in one row layout that spans grid columns 1 to 3. The accessible
// name drops the three-letter prefix of the combo's name: "txtCategoryCD".mid(3) gives
// "CategoryCD".
QPushButton *frmProductAE::addNewButton(const char *name, NSDataCombo *combo, int row)
{
    auto *button = new QPushButton(QStringLiteral("New"), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(i16x16().icon(2));
    button->setAccessibleName(QStringLiteral("New ") + withoutAccessKey(combo->objectName().mid(3)));
    // Without this, the button would become the dialog's default button while it has focus, so
    // Enter could press it.
    button->setAutoDefault(false);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(combo, 1);
    line->addWidget(button);
    grid()->addLayout(line, row, 1, 1, 3);
    return button;
}

void frmProductAE::InitializeNSD()
{
    // Columns are cleared first, so calling this again does not add them twice.
    txtCategoryCD->clearColumns();
    txtCategoryCD->addColumn(1501, QStringLiteral("CategoryCD"));
    txtCategoryCD->addColumn(2001, QStringLiteral("Description"));
    txtCategoryCD->addColumn(2870, QStringLiteral("Remarks"));
    // The field list must name the same columns, in the same order, as the addColumn calls above.
    txtCategoryCD->setFields(QStringLiteral("CategoryCD,Description,Remarks"));
    txtCategoryCD->setTable(QStringLiteral("tblpcategory"));
    txtCategoryCD->setOrder(QStringLiteral("CategoryCD ASC"));
    // The bound field is the value that codeOf reads back for the record.
    txtCategoryCD->setBoundField(QStringLiteral("CategoryCD"));
    txtCategoryCD->setPrompt(QStringLiteral("Select Category"));

    txtSupplierCD->clearColumns();
    // Both the columns and the field list are built from this one list, so they cannot drift
    // apart.
    const QList<QPair<int, QString>> supplierColumns{
        {1401, QStringLiteral("SupplierCD")}, {2300, QStringLiteral("Description")},
        {1500, QStringLiteral("ContactPerson")}, {1500, QStringLiteral("BusinessNo")},
        {1500, QStringLiteral("TelefaxNo")}, {1500, QStringLiteral("MobileNo")},
        {2000, QStringLiteral("Email")}, {2400, QStringLiteral("Address")},
        {1500, QStringLiteral("ZipCode")}};
    QStringList fields;
    for (const auto &[width, field] : supplierColumns) {
        txtSupplierCD->addColumn(width, field);
        fields << field;
    }
    txtSupplierCD->setFields(fields.join(QLatin1Char(',')));
    txtSupplierCD->setTable(QStringLiteral("tblsupplier"));
    txtSupplierCD->setOrder(QStringLiteral("SupplierCD ASC"));
    txtSupplierCD->setBoundField(QStringLiteral("SupplierCD"));
    txtSupplierCD->setPrompt(QStringLiteral("Select Supplier "));

    txtStatusCD->clearColumns();
    txtStatusCD->addColumn(1501, QStringLiteral("StatusCD"));
    txtStatusCD->addColumn(2001, QStringLiteral("Description"));
    txtStatusCD->addColumn(2870, QStringLiteral("Remarks"));
    txtStatusCD->setFields(QStringLiteral("StatusCD,Description,Remarks"));
    txtStatusCD->setTable(QStringLiteral("tblstatus"));
    txtStatusCD->setOrder(QStringLiteral("StatusCD ASC"));
    txtStatusCD->setBoundField(QStringLiteral("StatusCD"));
    txtStatusCD->setPrompt(QStringLiteral("Select StatusCD"));

    // All three combos are queried only after every one of them is set up.
    for (NSDataCombo *combo : {txtCategoryCD, txtSupplierCD, txtStatusCD})
        combo->requery();
}

void frmProductAE::initialize()
{
    InitializeNSD();
}

void frmProductAE::showRecord(const QVariantMap &r)
{
    // The status code comes from the row's Status column, although the status combo is bound to
    // StatusCD in tblstatus.
    txtProductCD->setText(fieldText(r, "ProductCD"));
    txtDescription->setText(fieldText(r, "Description"));
    txtSupplierCD->setValue(fieldText(r, "SupplierCD"));
    txtCategoryCD->setValue(fieldText(r, "CategoryCD"));
    // Each pair ties a price box to its column. Structured bindings take the pair apart.
    for (const auto &[box, field] : {std::pair{txtUnitPrice, "UnitPrice"}, std::pair{txtSellingPrice, "SellingPrice"}}) {
        const QString stored = fieldText(r, field);
        // A stored text that is no amount is shown as it is, to be corrected.
        if (const std::optional<Money> amount = Money::fromStored(stored))
            box->setAmount(*amount);
        else
            box->setText(stored);
    }
    txtStatusCD->setValue(fieldText(r, "Status"));
    txtRemarks->setPlainText(fieldText(r, "Remarks"));
}

QVariantMap frmProductAE::typedValues() const
{
    // The product code and description go in as typed, without trimming. A price that does not
    // parse throws from priceText, and the whole map is then not built.
    return {{QStringLiteral("ProductCD"), txtProductCD->text()},
            {QStringLiteral("Description"), txtDescription->text()},
            {QStringLiteral("UnitPrice"), priceText(txtUnitPrice)},
            {QStringLiteral("SellingPrice"), priceText(txtSellingPrice)},
            {QStringLiteral("CategoryCD"), codeOf(txtCategoryCD)},
            {QStringLiteral("SupplierCD"), codeOf(txtSupplierCD)},
            {QStringLiteral("Status"), codeOf(txtStatusCD)},
            {QStringLiteral("Remarks"), txtRemarks->toPlainText()}};
}

QList<QWidget *> frmProductAE::requiredBoxes() const
{
    // The category, supplier and status combos are not in this list.
    return {txtUnitPrice, txtSellingPrice, txtRemarks, txtDescription, txtProductCD};
}

QWidget *frmProductAE::firstBox() const { return txtDescription; }

// Empty price text passes this check. Non-empty text such as "9,99" that is not an amount shows a
// warning, moves focus to that box and stops. The unit price is therefore reported before the
// selling price.
bool frmProductAE::checkTyped()
{
    for (PriceBox *box : {txtUnitPrice, txtSellingPrice}) {
        if (!box->text().isEmpty() && !box->amount()) {
            say(windowTitle(),
                box->objectName() + QStringLiteral(" \"") + box->text()
                    + QStringLiteral("\" is not a price. Type digits with an optional point, for example 1234.50."),
                Icon::Exclamation);
            box->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace ravlo
